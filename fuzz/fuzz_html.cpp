// The HTML tokenizer of the help renderer.

#include "catalogue/html_tokenizer.h"
#include "fuzz_check.h"

#include <QString>

#include <cstddef>
#include <cstdint>

using namespace leitkern;

namespace {

// Only the letters A to Z count as upper case here. A name with "Ä" in it passes, so the checks
// demand ASCII lowercasing and nothing more.
bool has_ascii_upper(const QString& s)
{
    for (const QChar c : s)
        if (c >= u'A' && c <= u'Z')
            return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Invalid UTF-8 turns into U+FFFD, so any byte sequence gives a string the tokenizer can be
    // run on.
    const QString source = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QList<HtmlToken> tokens = tokenize_html(source);
    bool previous_was_text = false;
    for (const HtmlToken& token : tokens) {
        if (token.kind == HtmlToken::Kind::Text) {
            // The text between two tags is one token, and there is no empty one.
            FUZZ_CHECK(!previous_was_text);
            FUZZ_CHECK(!token.text.isEmpty() && token.name.isEmpty() && token.attributes.isEmpty());
            previous_was_text = true;
            continue;
        }
        previous_was_text = false;
        FUZZ_CHECK(!token.name.isEmpty() && !has_ascii_upper(token.name) && token.text.isEmpty());
        if (token.kind == HtmlToken::Kind::EndTag)
            FUZZ_CHECK(token.attributes.isEmpty());
        for (qsizetype i = 0; i < token.attributes.size(); ++i) {
            const HtmlAttribute& attribute = token.attributes[i];
            FUZZ_CHECK(!attribute.name.isEmpty() && !has_ascii_upper(attribute.name));
            // Compares with the earlier attributes alone, so each pair is looked at once: three
            // attributes give the index pairs 0-1, 0-2 and 1-2. A name that appears twice in one
            // tag fails.
            for (qsizetype k = 0; k < i; ++k)
                FUZZ_CHECK(token.attributes[k].name != attribute.name);
        }
    }
    return 0;
}
