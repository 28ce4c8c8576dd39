#pragma once
// The outcome of an operation that can fail for a reason the user may need to see (saving an
// article, printing, unpacking, writing the settings, opening a file): success, or a short reason
// in words fit for a notice ("Permission denied", "the archive is damaged"). Result<T> carries a
// value on success; Result<> carries nothing else.
//
//   Result<> Save(...) { ...; if (full) return Failure{"the disk is full"}; return Success(); }
//   Result<int> Open(...) { ...; return fd; }
//   if (const Result<> saved = Save(...); !saved.Ok()) ShowNotice(..., saved.Reason(), ...);

#include <optional>
#include <string>
#include <utility>

namespace newskit {

// Converts to a failed Result of any kind.
struct Failure {
  std::string reason;
};

template <typename T = void>
class [[nodiscard]] Result {
 public:
  Result(T value) : value_(std::move(value)) {}  // NOLINT(google-explicit-constructor): success
  Result(Failure failure) : reason_(ReasonOf(std::move(failure))) {}  // NOLINT: failure

  bool Ok() const { return value_.has_value(); }
  // "" on success.
  const std::string& Reason() const { return reason_; }

  // The value; only on success.
  T& Value() & { return *value_; }
  const T& Value() const& { return *value_; }
  T&& Value() && { return std::move(*value_); }
  T* operator->() { return &*value_; }
  const T* operator->() const { return &*value_; }

 private:
  static std::string ReasonOf(Failure failure) {
    // A failure always says something, so that it never reads as success.
    return failure.reason.empty() ? std::string("failed") : std::move(failure.reason);
  }

  std::optional<T> value_;
  std::string reason_;
};

template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;  // success
  Result(Failure failure)  // NOLINT(google-explicit-constructor): failure
      : ok_(false),
        reason_(failure.reason.empty() ? std::string("failed") : std::move(failure.reason)) {}

  bool Ok() const { return ok_; }
  // "" on success.
  const std::string& Reason() const { return reason_; }

 private:
  bool ok_ = true;
  std::string reason_;
};

inline Result<> Success() { return {}; }

}  // namespace newskit
