#pragma once

// The PDF printer names a job's PDF and log after the document's file name
// alone, in one folder for every converter of the machine: two documents of
// the same name, converted at once by two workers or two processes, would
// take (and erase) each other's files. A job holds this lock on its name for
// the whole conversion; another job of the same name waits for it.
//
// The locks are byte-range locks of the open file (Linux OFD locks) on one
// file beside the printer's folder (".NAME.jobs" for the folder NAME), the
// byte picked from the job's name: they work between the threads of one
// process as between processes, and go when their holder ends, however it
// ends. Two names may share a byte; they then merely take turns.

#include <string>

namespace qelm::kestrin {

class PrinterJobLock final {
public:
    // Waits until no other job of this name runs. printerFolder ends in the separator.
    PrinterJobLock(const std::string& printerFolder, const std::string& jobName);
    ~PrinterJobLock();
    PrinterJobLock(const PrinterJobLock&) = delete;
    PrinterJobLock& operator=(const PrinterJobLock&) = delete;

    // False when the lock file could not be had (a folder that cannot be
    // written): the job then runs without it.
    bool held() const { return m_fd >= 0; }

    // The lock file for a printer folder.
    static std::string lockFileFor(const std::string& printerFolder);

private:
    int m_fd = -1;
};

} // namespace qelm::kestrin
