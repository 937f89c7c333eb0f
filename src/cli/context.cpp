#include "cli/context.h"

#include "app/platform.h"

namespace leitkern::cli {

void Context::write_out(const QByteArray& bytes)
{
    if (out->write(bytes) != bytes.size())
        throw CommandFailure{QStringLiteral("Ausgabe nicht geschrieben: %1").arg(out->errorString())};
}

void Context::print_line(const QString& text)
{
    write_out((text + QLatin1Char('\n')).toUtf8());
}

Catalogue& Context::catalogue()
{
    // No command reads the compare lines of every file: the repetitions make the ones they
    // need in their own pass over the lines.
    if (!catalogue_)
        catalogue_ = build_catalogue(root, CatalogueContent::Deferred);
    return *catalogue_;
}

void Context::rebuild_catalogue()
{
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

RootStores Context::open_stores()
{
    RootStores stores{CorrectionStore(root), ReviewStatusStore(root)};
    stores.corrections.cleanup_old_corrections();
    return stores;
}

}  // namespace leitkern::cli
