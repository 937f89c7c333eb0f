/*
 * Turns JSON values into text and back, and loads store files through a chain of checks. Text
 * passes a bracket scan before the parser sees it, and both refusals come back as a discarded
 * value instead of an exception. A store read adds file state, byte-order mark, UTF-8 and
 * top-level type checks, and fills in the value only once all have passed.
 */
#include "app/json_io.h"

#include "app/file_io.h"

#include <QStringDecoder>

namespace leitkern {

namespace {

// Nesting depth of the brackets outside strings; stops counting once past the limit.
bool nests_too_deep(const std::string& text)
{
    int depth = 0;
    bool in_string = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (in_string) {
            // The character after a backslash is skipped, so in "a\"[" the escaped quote does not
            // end the string and the bracket stays uncounted.
            if (c == '\\')
                ++i;
            else if (c == '"')
                in_string = false;
            continue;
        }
        if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            // Depth 64 still passes; the 65th open bracket ends the scan.
            if (++depth > MAX_JSON_DEPTH)
                return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

}  // namespace

QString dump_json(const ordered_json& value)
{
    // Invalid UTF-8 never reaches here in practice (all strings come from QString), but a
    // replacement is better than an exception in the middle of a save.
    return QString::fromStdString(value.dump(2, ' ', false, ordered_json::error_handler_t::replace));
}

ordered_json parse_json_utf8(const std::string& utf8)
{
    if (nests_too_deep(utf8))
        return ordered_json(ordered_json::value_t::discarded);
    return ordered_json::parse(utf8, nullptr, false);
}

ordered_json parse_json(const QString& text)
{
    return parse_json_utf8(text.toStdString());
}

StoreJson read_store_json(const QString& path, bool want_array, bool allow_bom)
{
    StoreJson result;
    const StoreBytes file = read_store_bytes(path);
    if (file.state == StoreBytes::State::Missing)
        return result;
    // Set ahead of the checks, so every early return below reports Damaged with no value.
    result.state = StoreJson::State::Damaged;
    if (file.state != StoreBytes::State::Read)
        return result;
    QByteArray bytes = file.bytes;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        if (!allow_bom)
            return result;
        bytes.remove(0, 3);
    }
    auto decoder = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    const QString text = decoder.decode(bytes);
    Q_UNUSED(text);
    // The error state exists only after decode has run, which is why the text is decoded and then
    // dropped.
    if (decoder.hasError())
        return result;
    ordered_json value = parse_json_utf8(bytes.toStdString());
    if (value.is_discarded() || (want_array ? !value.is_array() : !value.is_object()))
        return result;
    result.state = StoreJson::State::Valid;
    result.value = std::move(value);
    return result;
}

}  // namespace leitkern
