#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <string_view>

namespace leitkern {

struct MeaningfulLine {
    int number = 0;
    QString text;
    QString normalized;

    bool operator==(const MeaningfulLine&) const = default;
};

// Decodes UTF-8 (BOM removed), else strict code page 1252, else UTF-8 with replacement;
// CR LF and lone CR become LF. Throws FileError when the file cannot be read.
QString read_text(const QString& path);
// The pure decoding steps of read_text, for bytes already in memory.
QString decode_text(const QByteArray& bytes);

// UTF-8 without BOM, LF written as the platform's line end, replaced atomically.
// Throws FileError.
void write_text(const QString& path, const QString& text);
QByteArray encode_text(const QString& text);

QString normalize_line(const QString& line);
QList<MeaningfulLine> meaningful_lines(const QString& text);
QString slugify(const QString& text, int limit = 80);
QString path_to_json(const QString& path);
QString json_to_path(const QString& text);

// The one line splitter: LF, CR LF, CR, VT, FF, U+001C..U+001E, U+0085, U+2028, U+2029.
// A break at the very end does not start an extra line; an empty text has no lines.
QStringList split_lines(const QString& text);

// Character classes shared by every string pass of the program.
bool is_space(char32_t c);
bool is_word_char(char32_t c);   // letters and digits of any script, underscore
bool is_digit_char(char32_t c);  // general category Nd
// Simple case folding, the one used by every case-insensitive match of the program.
char32_t fold_case(char32_t c);

QString trim_space(const QString& s);     // trims exactly the is_space set
QString lower_text(const QString& s);     // full Unicode lower-casing
QString html_unescape(const QString& s);  // HTML5 character references

// Length in characters: a surrogate pair counts once.
qsizetype code_point_count(const QString& s);
void append_code_point(QString& out, char32_t c);
// Every character kept: Qt's own UTF-32 conversion drops a U+FEFF at the start.
QString from_code_points(std::u32string_view points);

}  // namespace leitkern
