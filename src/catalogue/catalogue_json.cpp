/*
 * Writes catalogue records as one JSON array, either from a finished Catalogue or through
 * callbacks handed to _build_data. Both ways share write_record, so keys and their order agree.
 * The streamed way renders a record into its own byte array, writes the opening bracket and the
 * commas itself, and leaves the closing bracket to a JsonStream told how many elements went out.
 */
#include "catalogue/catalogue.h"
#include "catalogue/json_stream.h"

#include <optional>
#include <utility>
#include <vector>

namespace leitkern {

namespace {

void write_record(JsonStream& json, const InstructionRecord& record)
{
    json.begin_object();
    json.key("path");
    json.value(path_to_json(record.path));
    json.key("title");
    json.value(record.title);
    json.key("project");
    json.value(record.project);
    json.key("group");
    json.value(record.group);
    json.key("compare");
    // An absent comparison becomes null and one without lines an empty array, so a reader can tell
    // them apart.
    if (record.compare) {
        json.begin_array();
        for (const CompareLine& line : *record.compare)
            json.object({{"same", line.same},
                         {"number", static_cast<long long>(line.number)},
                         {"text", record.line_text(line)}});
        json.end_array();
    } else {
        json.null();
    }
    json.end_object();
}

// A record as an element of the list, without the comma before it.
QByteArray element_of(const InstructionRecord& record)
{
    QByteArray element;
    // The 0 puts the stream inside an array that has no elements yet: the record is indented as a
    // list element but gets no comma. The sink appends because a large record can arrive in
    // several pieces.
    JsonStream json([&element](const QByteArray& bytes) { element += bytes; }, 0);
    write_record(json, record);
    json.finish();
    return element;
}

}  // namespace

void write_catalogue_json(const Catalogue& catalogue, const std::function<void(const QByteArray&)>& write)
{
    JsonStream json(write);
    json.begin_array();
    for (const InstructionRecord& record : catalogue.records)
        write_record(json, record);
    json.end_array();
    json.finish("\n");
}

void stream_catalogue_json(const QString& root, const std::function<void(const QByteArray&)>& write)
{
    qsizetype written = 0;
    const auto add = [&](const QByteArray& element) {
        // The separator of the array's elements goes between them.
        if (written++ > 0)
            write(QByteArrayLiteral(","));
        write(element);
    };
    write(QByteArrayLiteral("["));
    // By the file's place among the project files; nothing where a file could not be read.
    std::vector<std::optional<QByteArray>> elements;
    ProjectVisitor visitor;
    visitor.start = [&](const QList<InstructionRecord>& central, qsizetype project_files) {
        for (const InstructionRecord& record : central)
            add(element_of(record));
        // visit and taken index into this vector, so start has to run before either of them.
        elements.resize(static_cast<std::size_t>(project_files));
    };
    visitor.visit = [&](qsizetype place, const InstructionRecord* record) {
        if (record)
            elements[static_cast<std::size_t>(place)] = element_of(*record);
        return false;
    };
    visitor.taken = [&](qsizetype place) {
        // The exchange empties the slot, so the bytes are freed once written and a repeated call
        // for the same place adds nothing.
        if (std::optional<QByteArray> element = std::exchange(elements[static_cast<std::size_t>(place)], {}))
            add(*element);
    };
    Catalogue catalogue;
    _build_data(catalogue, root, CatalogueContent::Full, {}, visitor);
    // The count decides how the array closes: with 0 the bracket follows "[" directly, giving
    // "[]", otherwise it goes on a line of its own.
    JsonStream json(write, written);
    json.end_array();
    json.finish("\n");
}

}  // namespace leitkern
