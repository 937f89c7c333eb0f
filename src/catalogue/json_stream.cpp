#include "catalogue/json_stream.h"

#include "app/json_io.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <string_view>
#include <utility>

namespace leitkern {

namespace {

constexpr qsizetype FLUSH_AT = 1 << 20;

}  // namespace

JsonStream::JsonStream(std::function<void(const QByteArray&)> sink) : sink_(std::move(sink))
{
    buffer_.reserve(FLUSH_AT + FLUSH_AT / 4);
}

void JsonStream::indent()
{
    // Appended from a row of blanks: QByteArray's append of a repeated character goes
    // through a general insert, and every line of the output starts here.
    static constexpr std::string_view blanks = "                                                                ";
    for (qsizetype rest = qsizetype(2 * levels_.size()); rest > 0; rest -= qsizetype(blanks.size()))
        buffer_.append(blanks.data(), std::min(rest, qsizetype(blanks.size())));
}

void JsonStream::before_value()
{
    if (after_key_) {
        after_key_ = false;
        return;
    }
    if (levels_.empty())
        return;
    Level& level = levels_.back();
    buffer_.append(level.count > 0 ? ",\n" : "\n");
    ++level.count;
    indent();
}

void JsonStream::key(std::string_view name)
{
    Level& level = levels_.back();
    buffer_.append(level.count > 0 ? ",\n" : "\n");
    ++level.count;
    indent();
    buffer_.append('"');
    buffer_.append(name.data(), qsizetype(name.size()));
    buffer_.append("\": ");
    after_key_ = true;
}

void JsonStream::begin_array()
{
    before_value();
    levels_.push_back({false, 0});
    buffer_.append('[');
}

void JsonStream::begin_object()
{
    before_value();
    levels_.push_back({true, 0});
    buffer_.append('{');
}

void JsonStream::close(char bracket)
{
    const bool empty = levels_.back().count == 0;
    levels_.pop_back();
    if (!empty) {
        buffer_.append('\n');
        indent();
    }
    buffer_.append(bracket);
    flush_if_full();
}

void JsonStream::end_array()
{
    close(']');
}

void JsonStream::end_object()
{
    close('}');
}

void JsonStream::value(QStringView text)
{
    before_value();
    buffer_.append('"');
    append_escaped(text);
    buffer_.append('"');
}

void JsonStream::value(long long number)
{
    before_value();
    char digits[24];
    const auto written = std::to_chars(std::begin(digits), std::end(digits), number);
    buffer_.append(digits, qsizetype(written.ptr - digits));
}

void JsonStream::value(double number)
{
    before_value();
    buffer_.append(QByteArray::fromStdString(ordered_json(number).dump()));
}

void JsonStream::value(bool flag)
{
    before_value();
    buffer_.append(flag ? "true" : "false");
}

void JsonStream::null()
{
    before_value();
    buffer_.append("null");
}

void JsonStream::append_escaped(QStringView text)
{
    static const char HEX[] = "0123456789abcdef";
    const qsizetype n = text.size();
    const char16_t* data = text.utf16();
    // Room for the worst case: six bytes for an escaped control character.
    const qsizetype old_size = buffer_.size();
    buffer_.resize(old_size + 6 * n);
    char* const begin = buffer_.data();
    char* w = begin + old_size;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = data[i];
        if (c >= 0x20 && c < 0x80 && c != '"' && c != '\\') {
            *w++ = char(c);
        } else if (c < 0x80) {
            *w++ = '\\';
            switch (c) {
            case '"':
            case '\\':
                *w++ = char(c);
                break;
            case '\b':
                *w++ = 'b';
                break;
            case '\f':
                *w++ = 'f';
                break;
            case '\n':
                *w++ = 'n';
                break;
            case '\r':
                *w++ = 'r';
                break;
            case '\t':
                *w++ = 't';
                break;
            default:
                *w++ = 'u';
                *w++ = '0';
                *w++ = '0';
                *w++ = HEX[c >> 4];
                *w++ = HEX[c & 15];
            }
        } else if (c < 0x800) {
            *w++ = char(0xC0 | (c >> 6));
            *w++ = char(0x80 | (c & 0x3F));
        } else if (!QChar::isSurrogate(c)) {
            *w++ = char(0xE0 | (c >> 12));
            *w++ = char(0x80 | ((c >> 6) & 0x3F));
            *w++ = char(0x80 | (c & 0x3F));
        } else if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(data[i + 1])) {
            const char32_t u = QChar::surrogateToUcs4(c, data[i + 1]);
            *w++ = char(0xF0 | (u >> 18));
            *w++ = char(0x80 | ((u >> 12) & 0x3F));
            *w++ = char(0x80 | ((u >> 6) & 0x3F));
            *w++ = char(0x80 | (u & 0x3F));
            ++i;
        } else {
            // A lone surrogate: whatever Qt's own UTF-8 conversion makes of it, as before.
            const QByteArray bytes = QStringView(data + i, 1).toUtf8();
            for (const char b : bytes)
                *w++ = b;
        }
    }
    buffer_.resize(w - begin);
    flush_if_full();
}

void JsonStream::flush_if_full()
{
    if (buffer_.size() < FLUSH_AT)
        return;
    sink_(buffer_);
    buffer_.resize(0);
}

void JsonStream::finish(std::string_view tail)
{
    buffer_.append(tail.data(), qsizetype(tail.size()));
    if (!buffer_.isEmpty())
        sink_(buffer_);
    buffer_.resize(0);
}

}  // namespace leitkern
