#include "catalogue/json_stream.h"

#include "app/json_io.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>
#include <iterator>
#include <string_view>
#include <utility>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace leitkern {

namespace {

constexpr qsizetype FLUSH_AT = 1 << 20;

}  // namespace

JsonStream::JsonStream(std::function<void(const QByteArray&)> sink) : sink_(std::move(sink))
{
    buffer_.resize(FLUSH_AT + FLUSH_AT / 4);
}

JsonStream::JsonStream(std::function<void(const QByteArray&)> sink, qsizetype elements)
    : sink_(std::move(sink)), levels_{Level{false, int(elements)}}
{
    // A piece is usually one record; its buffer grows when it needs to.
    buffer_.resize(1 << 16);
}

char* JsonStream::grow(qsizetype n)
{
    buffer_.resize(std::max(used_ + n, 2 * buffer_.size()));
    return buffer_.data() + used_;
}

char* JsonStream::before_value(qsizetype more)
{
    char* w = room(line_room(more));
    if (after_key_) {
        after_key_ = false;
        return w;
    }
    if (levels_.empty())
        return w;
    Level& level = levels_.back();
    if (level.count > 0)
        *w++ = ',';
    ++level.count;
    return new_line(w);
}

void JsonStream::key(std::string_view name)
{
    const qsizetype size = qsizetype(name.size());
    char* w = room(line_room(size + 4));
    Level& level = levels_.back();
    if (level.count > 0)
        *w++ = ',';
    ++level.count;
    w = new_line(w);
    *w++ = '"';
    std::memcpy(w, name.data(), size_t(size));
    w += size;
    std::memcpy(w, "\": ", 3);
    commit(w + 3);
    after_key_ = true;
}

void JsonStream::begin_array()
{
    char* w = before_value(1);
    *w++ = '[';
    commit(w);
    levels_.push_back({false, 0});
}

void JsonStream::begin_object()
{
    char* w = before_value(1);
    *w++ = '{';
    commit(w);
    levels_.push_back({true, 0});
}

void JsonStream::close(char bracket)
{
    const bool empty = levels_.back().count == 0;
    levels_.pop_back();
    char* w = room(line_room(1));
    if (!empty)
        w = new_line(w);
    *w++ = bracket;
    commit(w);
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
    // Six bytes at most for a unit: an escaped control character.
    char* w = before_value(6 * text.size() + 2);
    *w++ = '"';
    w = append_escaped(w, text);
    *w++ = '"';
    commit(w);
    flush_if_full();
}

void JsonStream::value(long long number)
{
    char* w = before_value(24);
    w = std::to_chars(w, w + 24, number).ptr;
    commit(w);
}

void JsonStream::value(double number)
{
    // Numbers with a fraction mostly come in runs of one value (the similarity of every
    // line of a wording), and the library's writer is slow: the last one is kept, told
    // apart by its bits, so that 0.0 and -0.0 stay two.
    if (std::memcmp(&number, &last_number_, sizeof number) != 0 || last_digits_.empty()) {
        last_digits_ = ordered_json(number).dump();
        last_number_ = number;
    }
    const std::string& digits = last_digits_;
    char* w = before_value(qsizetype(digits.size()));
    std::memcpy(w, digits.data(), digits.size());
    commit(w + digits.size());
}

void JsonStream::value(bool flag)
{
    const std::string_view word = flag ? "true" : "false";
    char* w = before_value(qsizetype(word.size()));
    std::memcpy(w, word.data(), word.size());
    commit(w + word.size());
}

void JsonStream::null()
{
    char* w = before_value(4);
    std::memcpy(w, "null", 4);
    commit(w + 4);
}

void JsonStream::object(std::span<const Member> members)
{
    // The members' lines are one level deeper than the object's.
    const qsizetype depth = qsizetype(2 * levels_.size());
    qsizetype more = 1 + line_room(1) + qsizetype(members.size()) * (line_room(0) + 2);
    for (const Member& member : members) {
        more += qsizetype(member.key.size()) + 4;
        if (const QStringView* text = std::get_if<QStringView>(&member.value))
            more += 6 * text->size() + 2;
        else
            more += 24;
    }
    char* w = before_value(more);
    *w++ = '{';
    const auto indent = [](char* at, qsizetype size) {
        *at++ = '\n';
        if (size <= INDENT_COPY)
            std::memcpy(at, BLANKS, INDENT_COPY);
        else
            std::memset(at, ' ', size_t(size));
        return at + size;
    };
    bool first = true;
    for (const Member& member : members) {
        if (!first)
            *w++ = ',';
        first = false;
        w = indent(w, depth + 2);
        *w++ = '"';
        std::memcpy(w, member.key.data(), member.key.size());
        w += member.key.size();
        std::memcpy(w, "\": ", 3);
        w += 3;
        if (const bool* flag = std::get_if<bool>(&member.value)) {
            const std::string_view word = *flag ? "true" : "false";
            std::memcpy(w, word.data(), word.size());
            w += word.size();
        } else if (const long long* number = std::get_if<long long>(&member.value)) {
            w = std::to_chars(w, w + 24, *number).ptr;
        } else {
            *w++ = '"';
            w = append_escaped(w, std::get<QStringView>(member.value));
            *w++ = '"';
        }
    }
    if (!first)
        w = indent(w, depth);
    *w++ = '}';
    commit(w);
    flush_if_full();
}

char* JsonStream::append_escaped(char* w, QStringView text)
{
    static const char HEX[] = "0123456789abcdef";
    const qsizetype n = text.size();
    const char16_t* data = text.utf16();
    for (qsizetype i = 0; i < n; ++i) {
#ifdef __SSE2__
        // Eight units at a time while they are printable ASCII other than '"' and '\\':
        // tested in registers and narrowed to bytes in one store.
        const __m128i below_blank = _mm_set1_epi16(0x20);
        const __m128i last_ascii = _mm_set1_epi16(0x7F);
        const __m128i quote = _mm_set1_epi16('"');
        const __m128i backslash = _mm_set1_epi16('\\');
        const __m128i zero = _mm_setzero_si128();
        while (i + 8 <= n) {
            const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
            // Signed, so units from U+8000 on count as below the blank: they need the
            // encoder as much as the controls do.
            const __m128i special = _mm_or_si128(
                _mm_or_si128(_mm_cmplt_epi16(units, below_blank),
                             _mm_xor_si128(_mm_cmpeq_epi16(_mm_subs_epu16(units, last_ascii), zero), _mm_set1_epi16(-1))),
                _mm_or_si128(_mm_cmpeq_epi16(units, quote), _mm_cmpeq_epi16(units, backslash)));
            const unsigned stops = unsigned(_mm_movemask_epi8(special));
            // The units before the first that needs the encoder are written as they are; the
            // room made for the rest of the text (six bytes a unit) holds all eight stored.
            _mm_storel_epi64(reinterpret_cast<__m128i*>(w), _mm_packus_epi16(units, units));
            if (stops != 0) {
                const qsizetype plain = std::countr_zero(stops) / 2;
                w += plain;
                i += plain;
                break;
            }
            w += 8;
            i += 8;
        }
        if (i >= n)
            break;
#endif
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
    return w;
}

void JsonStream::hand_over()
{
    buffer_.truncate(used_);
    sink_(buffer_);
    used_ = 0;
}

void JsonStream::flush_if_full()
{
    if (used_ >= FLUSH_AT)
        hand_over();
}

void JsonStream::finish(std::string_view tail)
{
    // An empty tail may have no characters at all to copy from.
    if (!tail.empty()) {
        char* w = room(qsizetype(tail.size()));
        std::memcpy(w, tail.data(), tail.size());
        commit(w + tail.size());
    }
    if (used_ > 0)
        hand_over();
}

}  // namespace leitkern
