#include "catalogue/catalogue.h"
#include "catalogue/json_stream.h"

namespace leitkern {

void write_catalogue_json(const Catalogue& catalogue, const std::function<void(const QByteArray&)>& write)
{
    JsonStream json(write);
    json.begin_array();
    for (const InstructionRecord& record : catalogue.records) {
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
        if (record.compare) {
            json.begin_array();
            for (const CompareLine& line : *record.compare) {
                json.begin_object();
                json.key("same");
                json.value(line.same);
                json.key("number");
                json.value(static_cast<long long>(line.number));
                json.key("text");
                json.value(record.line_text(line));
                json.end_object();
            }
            json.end_array();
        } else {
            json.null();
        }
        json.end_object();
    }
    json.end_array();
    json.finish("\n");
}

}  // namespace leitkern
