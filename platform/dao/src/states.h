#pragma once

#include <dao/field.h>
#include <dao/index.h>

#include <memory>
#include <string>
#include <vector>

namespace qelm::dao::detail {

struct DatabaseState;

struct EngineSettings {
    int lockRetry = 20;
    int lockDelay = 100;
    int lockTimeoutMs() const { return lockRetry * lockDelay; }
};

struct WorkspaceState {
    std::shared_ptr<EngineSettings> settings;
    std::vector<std::weak_ptr<DatabaseState>> databases;
    bool closed = false;
};

struct EngineState {
    std::shared_ptr<EngineSettings> settings = std::make_shared<EngineSettings>();
    std::shared_ptr<WorkspaceState> workspace;
};

// A field definition; `locked` once it is part of a table or index that exists.
struct FieldState {
    std::string name;
    int type = 0;
    long size = 0;
    bool allowZeroLength = false;
    bool locked = false;
};

struct IndexState {
    std::string name;
    bool primary = false;
    bool unique = false;
    std::vector<Field> fields;
    bool locked = false;
};

// A table definition: pending fields and indexes until appended; once the
// table exists (`database` set) they are read from the file.
struct TableDefState {
    std::string name;
    std::shared_ptr<DatabaseState> database;
    bool system = false;
    std::vector<Field> fields;
    std::vector<Index> indexes;
};

} // namespace qelm::dao::detail
