// Reads the catalogue's files once into one reused buffer and prints the best time in
// milliseconds: the floor that bench/cli_table.py measures the commands against.
// Usage: bench_read ROOT [ROUNDS]
#include "catalogue/catalogue.h"
#include "read_floor.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

using namespace leitkern;

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_read ROOT [ROUNDS]\n");
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    QStringList paths;
    for (const InstructionRecord& record : build_catalogue(root).records)
        paths << record.path;
    long long bytes = 0;
    const double ms = bench::read_floor_ms(paths, rounds, bytes);
    std::printf("%.1f ms %lld files %lld bytes\n", ms, static_cast<long long>(paths.size()), bytes);
    return 0;
}
