// What the phone actions started in a test, through their one seam: each program's name and
// command line, recorded (and nothing started) while a recorder lives.
#pragma once

#include <string>
#include <vector>

#include "pimdata/phoneactions.h"

struct StartedProgram {
    std::u16string image, line;
};

class StartedPrograms {
public:
    StartedPrograms() {
        List().clear();
        SetPhoneProgramStarter(&Record);
    }
    ~StartedPrograms() {
        SetPhoneProgramStarter(nullptr);
        List().clear();
    }
    StartedPrograms(const StartedPrograms&) = delete;
    StartedPrograms& operator=(const StartedPrograms&) = delete;

    // The programs started, in order.
    static std::vector<StartedProgram>& List() {
        static std::vector<StartedProgram> list;
        return list;
    }

private:
    static BOOL Record(const WCHAR* image, const WCHAR* line) {
        List().push_back({image ? image : u"", line ? line : u""});
        return TRUE;
    }
};
