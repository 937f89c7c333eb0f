/*
 * Carries one retention setting from field text to store in a fixed order, parse, save, clean up;
 * a rejected text or a FileError from the save is reported and returned at once, so old
 * corrections stay untouched.
 */
#include "corrections/retention_setting.h"

#include "app/file_error.h"

namespace leitkern {

RetentionResult save_retention_days(const CorrectionStore& store, const QString& field_text,
                                    Prompter& prompter)
{
    // Kind starts as InvalidInput, so the parse failure below returns without setting it; every
    // later exit must.
    RetentionResult result;
    const std::optional<long long> days = parse_retention_text(field_text);
    if (!days) {
        result.error_text = QStringLiteral("Bitte eine ganze Zahl zwischen 1 und 365 eingeben.");
        prompter.error(QStringLiteral("Speicherzeit"), result.error_text);
        return result;
    }
    try {
        // The store's return value, not the parsed number, goes into the result and the status
        // text, since clamping may change it.
        result.days = store.save_retention_days(*days);
    } catch (const FileError& e) {
        result.error_text = e.message();
        prompter.error(QStringLiteral("Speicherzeit"), result.error_text);
        result.kind = RetentionResult::Kind::WriteFailed;
        return result;
    }
    // Gets no day count, so it must follow the save; outside the try, only a failed save becomes
    // WriteFailed.
    store.cleanup_old_corrections();
    result.kind = RetentionResult::Kind::Stored;
    result.status_text = QStringLiteral("Speicherzeit fuer Korrekturen: %1 Tage.").arg(result.days);
    return result;
}

}  // namespace leitkern
