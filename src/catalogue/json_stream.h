#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <algorithm>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace leitkern {

// Writes JSON in the program's layout (that of dump_json: two-space indentation, one key
// or element per line, ": " after keys, non-ASCII characters as they are) piece by piece,
// handing the bytes to `sink` about a megabyte at a time, so that a large answer never
// exists as a document tree or as one string.
class JsonStream {
public:
    explicit JsonStream(std::function<void(const QByteArray&)> sink);
    // Continues a top-level array that `elements` values of another stream already went
    // into: the next value written is its next element (after a comma when `elements` is
    // not 0), and end_array closes it. Pieces of one array can so be made apart, on several
    // threads, and joined in order.
    JsonStream(std::function<void(const QByteArray&)> sink, qsizetype elements);
    JsonStream(const JsonStream&) = delete;
    JsonStream& operator=(const JsonStream&) = delete;

    void begin_array();
    void end_array();
    void begin_object();
    void end_object();
    // Starts the member `name` (plain ASCII) of the open object; its value follows.
    void key(std::string_view name);
    void value(QStringView text);
    void value(long long number);
    // Written as dump_json writes a number with a fraction.
    void value(double number);
    void value(bool flag);
    void null();
    // A whole object of plain members at once, as begin_object, key and value for each
    // member and end_object would write it, with one check for room: the catalogue writes
    // a million of them.
    struct Member {
        std::string_view key;  // plain ASCII
        std::variant<bool, long long, QStringView> value;
    };
    void object(std::initializer_list<Member> members)
    {
        object(std::span<const Member>(members.begin(), members.size()));
    }
    void object(std::span<const Member> members);
    // Appends raw bytes (a closing line end) and hands everything over.
    void finish(std::string_view tail = {});

private:
    // Every piece is written through a pointer into room made beforehand: QByteArray's own
    // appends go through a general insert, and the output has a few pieces per byte of
    // text. These run several times per piece, so they are inline.
    char* room(qsizetype n)
    {
        if (used_ + n > buffer_.size()) [[unlikely]]
            return grow(n);
        return buffer_.data() + used_;
    }
    char* grow(qsizetype n);
    void commit(const char* end) { used_ = end - buffer_.constData(); }
    // A line break and the indentation. Indentation up to INDENT_COPY is copied with a
    // size the compiler knows, which is a store or two instead of a call.
    char* new_line(char* w) const
    {
        const qsizetype depth = qsizetype(2 * levels_.size());
        *w++ = '\n';
        if (depth <= INDENT_COPY)
            std::memcpy(w, BLANKS, INDENT_COPY);
        else
            std::memset(w, ' ', size_t(depth));
        return w + depth;
    }
    // Room for a separator, a line break and the indentation (or the copy of it), and
    // `more` bytes after them.
    qsizetype line_room(qsizetype more) const
    {
        return 2 + std::max(qsizetype(2 * levels_.size()), INDENT_COPY) + more;
    }
    static constexpr qsizetype INDENT_COPY = 32;
    static constexpr char BLANKS[INDENT_COPY + 1] = "                                ";
    // Writes what goes before a value and returns where the value goes, with room for
    // `more` bytes of it.
    char* before_value(qsizetype more);
    void close(char bracket);
    static char* append_escaped(char* w, QStringView text);
    void hand_over();
    void flush_if_full();

    struct Level {
        bool object = false;
        int count = 0;
    };
    std::function<void(const QByteArray&)> sink_;
    std::vector<Level> levels_;
    bool after_key_ = false;
    // The bytes not yet handed over are the first used_ of buffer_; the rest is room.
    QByteArray buffer_;
    qsizetype used_ = 0;
    // The number with a fraction written last, and its text.
    double last_number_ = 0.0;
    std::string last_digits_;
};

}  // namespace leitkern
