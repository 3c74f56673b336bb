#pragma once

#include <QString>

namespace qelm::viewerui {

class frmShockwave1;
class frmShockwave2;

// Whoever watches the running viewer from outside it: told of each window as
// it is made and of the program's own steps (the intro's commands, the wait
// window, failures). The viewer runs with none; a build for end-to-end tests
// gives it a driver (qelmview-teste).
class ProgramObserver {
public:
    virtual ~ProgramObserver() = default;
    virtual void attachIntro(frmShockwave1* intro) = 0;
    virtual void attachMain(frmShockwave2* main) = 0;
    // A step of the program: "intro-command", "wait-shown", "main-shown", "failed"...
    virtual void report(const QString& event, const QString& argument = {}) = 0;
};

} // namespace qelm::viewerui
