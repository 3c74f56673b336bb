#pragma once

// How an update ends when it does not install anything: refused (the package
// is not trustworthy or not newer: exit 1), failed (network, disk: exit 2), or
// cancelled by the caller. Messages are in Portuguese, for the reader.

#include <stdexcept>
#include <string>

namespace qelm::update {

enum class Outcome { Updated, Current, Refused, Failed, Cancelled };

// The exit code of qelmupdate for an outcome: 0 updated or current, 1 refused, 2 failed or cancelled.
int exitCode(Outcome outcome);

class UpdateError : public std::runtime_error {
public:
    UpdateError(Outcome outcome, const std::string& message) : std::runtime_error(message), m_outcome(outcome) {}
    Outcome outcome() const { return m_outcome; }

private:
    Outcome m_outcome;
};

// The package or the server cannot be trusted for this edition.
class Refusal final : public UpdateError {
public:
    explicit Refusal(const std::string& message) : UpdateError(Outcome::Refused, message) {}
};

// The network or the disk did not let the update finish; trying again may.
class Failure final : public UpdateError {
public:
    explicit Failure(const std::string& message) : UpdateError(Outcome::Failed, message) {}
};

class Cancelled final : public UpdateError {
public:
    Cancelled() : UpdateError(Outcome::Cancelled, "atualização cancelada") {}
};

// "<what>: <strerror(number)>" as a Failure.
[[noreturn]] void failSystem(const std::string& what, int number);

} // namespace qelm::update
