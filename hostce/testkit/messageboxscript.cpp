// The test kit's message-box answers and records.
#include "messageboxscript.h"

#include "win/systemdialogs.h"

namespace hostce::test {

// Answers are appended under the dialogs' mutex, so they are used in the order given and a box
// shown from another thread sees a complete list.
void MessageBoxScript::Answer(int answer) {
    auto& dialogs = CurrentSystemDialogs();
    std::lock_guard lock(dialogs.mutex);
    dialogs.answers.push_back(answer);
}

// Each record is copied while the lock is held, so boxes asked later do not change the returned
// vector.
std::vector<AskedMessageBox> MessageBoxScript::Asked() const {
    auto& dialogs = CurrentSystemDialogs();
    std::lock_guard lock(dialogs.mutex);
    std::vector<AskedMessageBox> asked;
    for (const auto& a : dialogs.asked) asked.push_back(AskedMessageBox{a.owner, a.text, a.caption, a.type, a.answer});
    return asked;
}

std::vector<UINT> MessageBoxScript::Beeps() const {
    auto& dialogs = CurrentSystemDialogs();
    std::lock_guard lock(dialogs.mutex);
    // The copy is taken while the lock is held.
    return dialogs.beeps;
}

}  // namespace hostce::test
