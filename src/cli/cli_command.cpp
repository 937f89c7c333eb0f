/*
 * Collects self-registered commands in display order and gives each Context a catalogue built on
 * demand.
 */
#include "cli/cli_command.h"

#include "app/platform.h"

#include <algorithm>

namespace leitkern::cli {

namespace {
QList<Command>& registry()
{
    // Constructed on the first call, so a Registrar in another source file can append during
    // static initialisation, whatever the order.
    static QList<Command> list;
    return list;
}
}  // namespace

Registrar::Registrar(Command command)
{
    registry().append(std::move(command));
    std::stable_sort(registry().begin(), registry().end(),
                     [](const Command& a, const Command& b) { return a.order < b.order; });
}

const QList<Command>& commands()
{
    return registry();
}

Catalogue& Context::catalogue()
{
    if (!catalogue_)
        catalogue_ = build_catalogue(root);
    return *catalogue_;
}

void Context::rebuild_catalogue()
{
    // Only drops the old catalogue, ending references to it; the next catalogue() call builds a
    // new one from root.
    catalogue_.reset();
}

const InstructionRecord& Context::record_for(const QString& file)
{
    const int index = find_record(catalogue(), file);
    if (index < 0)
        throw UsageError{
            QStringLiteral("Keine Anweisungsdatei im Katalog: %1").arg(platform::native_path(file))};
    return catalogue().records[index];
}

void print_json(Context& ctx, const QString& json_text)
{
    ctx.write_out((json_text + QLatin1Char('\n')).toUtf8());
}

}  // namespace leitkern::cli
