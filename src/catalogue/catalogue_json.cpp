#include "catalogue/catalogue.h"
#include "catalogue/json_stream.h"

#include <exception>
#include <mutex>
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

// A record as an element of the list, without the comma before it.
QByteArray element_of(const InstructionRecord& record)
{
    QByteArray element;
    JsonStream json([&element](const QByteArray& bytes) { element += bytes; }, 0);
    write_record(json, record);
    json.finish();
    return element;
}

// Hands the pieces of the list to `write` in order, whichever thread finishes one: a piece
// is written as soon as every piece before it is.
class OrderedPieces {
public:
    explicit OrderedPieces(const std::function<void(const QByteArray&)>& write) : write_(write) {}

    void expect(qsizetype count)
    {
        pieces_.resize(size_t(count));
        done_.resize(size_t(count), false);
    }
    // The element at `place`, or nothing when there is none there.
    void put(qsizetype place, std::optional<QByteArray> element)
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        pieces_[size_t(place)] = std::move(element);
        done_[size_t(place)] = true;
        while (next_ < qsizetype(pieces_.size()) && done_[size_t(next_)]) {
            std::optional<QByteArray> piece = std::exchange(pieces_[size_t(next_)], {});
            ++next_;
            if (piece)
                add(*piece);
        }
    }
    // Writes an element on the calling thread, before any placed one.
    void add(const QByteArray& element)
    {
        if (failure_)
            return;
        try {
            // The separator of the array's elements goes between them.
            if (elements_++ > 0)
                write_(QByteArrayLiteral(","));
            write_(element);
        } catch (...) {
            failure_ = std::current_exception();
        }
    }
    qsizetype elements() const { return elements_; }
    void rethrow() const
    {
        if (failure_)
            std::rethrow_exception(failure_);
    }

private:
    const std::function<void(const QByteArray&)>& write_;
    std::mutex mutex_;
    std::vector<std::optional<QByteArray>> pieces_;
    std::vector<bool> done_;
    qsizetype next_ = 0;
    qsizetype elements_ = 0;
    std::exception_ptr failure_;
};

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
    OrderedPieces pieces(write);
    write(QByteArrayLiteral("["));
    ProjectVisitor visitor;
    visitor.start = [&](const QList<InstructionRecord>& central, qsizetype project_files) {
        for (const InstructionRecord& record : central)
            pieces.add(element_of(record));
        pieces.expect(project_files);
    };
    visitor.visit = [&](qsizetype place, const InstructionRecord* record) {
        pieces.put(place, record ? std::optional<QByteArray>(element_of(*record)) : std::nullopt);
        return false;
    };
    Catalogue catalogue;
    _build_data(catalogue, root, CatalogueContent::Full, {}, visitor);
    pieces.rethrow();
    JsonStream json(write, pieces.elements());
    json.end_array();
    json.finish("\n");
}

}  // namespace leitkern
