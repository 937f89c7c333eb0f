#include "app/json_io.h"
#include "catalogue/json_stream.h"

#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <vector>

using namespace leitkern;

namespace {

// Writes `value` through the stream, as the reports write their rows.
void stream(JsonStream& json, const ordered_json& value)
{
    if (value.is_array()) {
        json.begin_array();
        for (const ordered_json& item : value)
            stream(json, item);
        json.end_array();
    } else if (value.is_object() && std::all_of(value.begin(), value.end(), [](const ordered_json& member) {
                   return member.is_string() || member.is_boolean() || member.is_number_integer();
               })) {
        // Plain members, as the catalogue writes its lines: the whole object in one call.
        std::vector<QString> texts;
        texts.reserve(value.size());
        std::vector<JsonStream::Member> members;
        for (auto it = value.begin(); it != value.end(); ++it) {
            JsonStream::Member member{it.key(), false};
            if (it->is_string()) {
                texts.push_back(QString::fromStdString(it->get<std::string>()));
                member.value = QStringView(texts.back());
            } else if (it->is_boolean()) {
                member.value = it->get<bool>();
            } else {
                member.value = it->get<long long>();
            }
            members.push_back(member);
        }
        json.object(members);
    } else if (value.is_object()) {
        json.begin_object();
        for (auto it = value.begin(); it != value.end(); ++it) {
            json.key(it.key());
            stream(json, it.value());
        }
        json.end_object();
    } else if (value.is_string()) {
        json.value(QString::fromStdString(value.get<std::string>()));
    } else if (value.is_boolean()) {
        json.value(value.get<bool>());
    } else if (value.is_number_integer()) {
        json.value(value.get<long long>());
    } else if (value.is_number_float()) {
        json.value(value.get<double>());
    } else {
        json.null();
    }
}

}  // namespace

class TestJsonStream : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void written_as_the_document_would_be()
    {
        // Every kind of value at several depths, empty containers, escapes and non-ASCII
        // text, and enough of it (a long text, many small rows) that the stream hands its
        // bytes over many times and grows its buffer past the usual size once.
        ordered_json rows = ordered_json::array();
        for (int i = 0; i < 40000; ++i)
            rows.push_back({{"id", i}, {"same", i % 3 == 0}, {"text", "Zeile \"" + std::to_string(i) + "\"\t\\ äß 😀"}});
        // Deeper than the indentation copied in one piece (sixteen levels).
        ordered_json deep = {{"leaf", "x"}};
        for (int level = 0; level < 24; ++level)
            deep = ordered_json::array({deep, level});
        const ordered_json value = {
            {"deep", deep},
            {"empty array", ordered_json::array()},
            {"empty object", ordered_json::object()},
            {"nested",
             {{"a", {1, 2, {{"b", nullptr}}}}, {"c", ordered_json::array({ordered_json::array()})}}},
            // Fractions in runs, and the two zeros that compare equal but read apart.
            {"numbers", {0, -1, 9007199254740993LL, 0.5, -2.25, -2.25, 0.5, 0.5, 0.0, -0.0, -0.0, 0.0, 0.72}},
            {"controls", std::string("\x01\x1f\b\f\n\r", 6)},
            {"long", std::string(3'000'000, 'x') + "\xE2\x82\xAC"},
            {"rows", rows},
        };
        QByteArray streamed;
        int pieces = 0;
        JsonStream json([&](const QByteArray& piece) {
            streamed += piece;
            ++pieces;
        });
        stream(json, value);
        json.finish("\n");
        QCOMPARE(streamed, dump_json(value).toUtf8() + '\n');
        QVERIFY(pieces > 3);
    }

    void texts_of_every_kind_of_unit()
    {
        // Texts are copied eight plain ASCII units at a time; random texts put every other
        // kind of unit (escaped, two and three bytes, surrogate pairs, a lone surrogate) at
        // every place of such a block.
        const QList<char16_t> alphabet{u'a', u'Z', u' ', u'~', 0x7F, u'"', u'\\', u'\n', 0x01, 0x1F, 0x80,
                                       0xE4, 0x7FF, 0x800, 0x20AC, 0xFFFF, 0xD83D, 0xDE00, 0xDC00};
        QRandomGenerator random(8);
        ordered_json texts = ordered_json::array();
        QList<QString> originals;
        for (int round = 0; round < 3000; ++round) {
            QString text;
            const int length = int(random.bounded(0, 40));
            for (int i = 0; i < length; ++i) {
                const bool plain = random.bounded(3) != 0;
                text += QChar(plain ? char16_t(u'a' + random.bounded(26)) : alphabet[int(random.bounded(alphabet.size()))]);
            }
            originals << text;
            texts.push_back(text.toStdString());
        }
        QByteArray streamed;
        JsonStream json([&](const QByteArray& piece) { streamed += piece; });
        json.begin_array();
        for (const QString& text : originals)
            json.value(text);
        json.end_array();
        json.finish();
        QCOMPARE(streamed, dump_json(texts).toUtf8());
    }
};

QTEST_GUILESS_MAIN(TestJsonStream)
#include "tst_json_stream.moc"
