#pragma once

#include <QString>

#include <optional>
#include <utility>

namespace leitkern {

// The error convention of the core, in one place:
// - The lowest file layer (file_io, read_text/write_text, the store classes' own reads and
//   writes) throws FileError: a failed step deep inside a multi-step write must unwind to
//   the operation that can take back what it began.
// - Every operation a caller starts (a correction action, a review or retention setting,
//   storing the instruction root) catches there and hands back its failure as a value:
//   `Result<T>` here, or `ActionOutcome::error_text` for the correction actions. Callers
//   decide how to show it (error box, standard error); no FileError crosses that boundary.
template <typename T> class Result {
public:
    Result(T value) : value_(std::move(value)) {}
    static Result failure(QString error)
    {
        Result r;
        r.error_ = std::move(error);
        return r;
    }

    bool ok() const { return value_.has_value(); }
    explicit operator bool() const { return ok(); }
    const T& value() const { return *value_; }
    const T& operator*() const { return *value_; }
    const QString& error() const { return error_; }

private:
    Result() = default;
    std::optional<T> value_;
    QString error_;
};

// Success without a value, or the error text.
template <> class Result<void> {
public:
    Result() = default;
    static Result failure(QString error)
    {
        Result r;
        r.failed_ = true;
        r.error_ = std::move(error);
        return r;
    }

    bool ok() const { return !failed_; }
    explicit operator bool() const { return ok(); }
    const QString& error() const { return error_; }

private:
    bool failed_ = false;
    QString error_;
};

}  // namespace leitkern
