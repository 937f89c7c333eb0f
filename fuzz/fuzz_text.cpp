// Decoding of file bytes and the line normal form: decode_text, split_lines, meaningful_lines,
// normalize_line and the character helpers they rest on.

#include "catalogue/text.h"
#include "catalogue/text_core.h"
#include "fuzz_check.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

using namespace leitkern;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString text = decode_text(bytes);
    FUZZ_CHECK(!text.contains(QLatin1Char('\r')));

    // What a save writes reads back as the same text; a leading U+FEFF would be taken for
    // a byte-order mark.
    if (!text.startsWith(QChar(0xFEFF)))
        FUZZ_CHECK(decode_text(encode_text(text)) == text);

    const QStringList lines = split_lines(text);
    for (const QString& line : lines)
        for (const QChar c : line)
            FUZZ_CHECK(!text_core::line_break(c.unicode()));

    // Line numbers count from 1, so 0 lies before the first. The strict comparison rules out
    // duplicates as well as a wrong order, and the upper bound keeps the index number - 1 inside
    // `lines`.
    int previous = 0;
    for (const MeaningfulLine& line : meaningful_lines(text)) {
        FUZZ_CHECK(line.number > previous && line.number <= lines.size());
        previous = line.number;
        FUZZ_CHECK(line.text == trim_space(lines[line.number - 1]));
        FUZZ_CHECK(line.normalized == normalize_line(line.text));
        // The minimum is counted in code points: a character stored as a surrogate pair counts
        // once, not twice.
        FUZZ_CHECK(code_point_count(line.normalized) >= 14);
    }

    for (const QString& line : lines) {
        const QString normal = normalize_line(line);
        FUZZ_CHECK(!normal.startsWith(QLatin1Char(' ')) && !normal.endsWith(QLatin1Char(' ')));
        const QString slug = slugify(line, 32);
        // The length limit and the hyphen rule must hold together: a slug cut at 32 characters may
        // not end in a hyphen that stood at the cut.
        FUZZ_CHECK(slug.size() <= 32 && !slug.startsWith(QLatin1Char('-')) &&
                   !slug.endsWith(QLatin1Char('-')));
        for (const QChar c : slug)
            FUZZ_CHECK((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'-');
    }

    const std::u32string points = text_core::to_code_points(text);
    // Two separate ways of counting must agree, and the way back must restore the text exactly.
    FUZZ_CHECK(qsizetype(points.size()) == code_point_count(text));
    FUZZ_CHECK(from_code_points(points) == text);
    // The helpers are called for each code point that occurs, and their results are dropped: they
    // only have to cope with the value.
    for (const char32_t c : points) {
        (void)is_space(c);
        (void)is_word_char(c);
        (void)is_digit_char(c);
        (void)fold_case(c);
    }
    (void)lower_text(text);
    (void)html_unescape(text);
    (void)json_to_path(path_to_json(text));
    return 0;
}
