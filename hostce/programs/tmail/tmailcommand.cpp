// The messaging program's stand-in: it parses its command line, puts a text message into the SMS
// store's sent folder through CE MAPI and logs what it was asked.
#include "tmailcommand.h"

#include <hostce/mapi.h>
#include <hostce/time.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/utf.h"
#include "device/device.h"
#include "device/devicelog.h"

namespace {

// Splits into words as the phone's programs split a command line: a word in double quotes may hold
// spaces (and be empty); inside it \" is a quote, backslashes before a quote are halved (an odd one
// left over escapes the quote), any other backslash stands as it is. A word without quotes ends at
// a space. A quote inside an unquoted word, or a closing quote not followed by a space, is refused.
std::optional<std::vector<std::u16string>> Words(const std::u16string& line) {
    std::vector<std::u16string> words;
    // Only a space or a tab separates words, so other whitespace characters become part of a word.
    auto blank = [](char16_t c) { return c == u' ' || c == u'\t'; };
    size_t i = 0;
    while (i < line.size()) {
        if (blank(line[i])) {
            ++i;
            continue;
        }
        std::u16string word;
        if (line[i] == u'"') {
            bool closed = false;
            ++i;
            while (i < line.size() && !closed) {
                // Backslashes are counted until the next character. For example, three backslashes
                // and then a quote add one backslash and a literal quote, and the word goes on.
                // Four backslashes and then a quote add two backslashes, and that quote closes the
                // word.
                size_t backslashes = 0;
                while (i < line.size() && line[i] == u'\\') ++backslashes, ++i;
                if (i < line.size() && line[i] == u'"') {
                    word.append(backslashes / 2, u'\\');
                    if (backslashes % 2)
                        word += u'"';
                    else
                        closed = true;
                    ++i;
                } else {
                    // Backslashes that are not followed by a quote are kept as written. If the
                    // line ends right after them, the loop stops while the word is still open, and
                    // the line is refused below.
                    word.append(backslashes, u'\\');
                    if (i < line.size()) word += line[i++];
                }
            }
            if (!closed) return std::nullopt;
            // A closing quote must be followed by a blank or by the end of the line, so "a"b is
            // refused rather than joined.
            if (i < line.size() && !blank(line[i])) return std::nullopt;
        } else {
            while (i < line.size() && !blank(line[i])) {
                if (line[i] == u'"') return std::nullopt;
                word += line[i++];
            }
        }
        // A quoted "" adds an empty word, so a switch can be given an empty value. An unquoted
        // word is never empty, because it always starts on a character that is not blank.
        words.push_back(word);
    }
    return words;
}

std::string Clean(const std::u16string& text) { return hostce::LogLineText(text); }

void Log(const std::string& line) { hostce::AppendDeviceLog("tmail.log", line); }

// This works on a null pointer and always leaves the pointer null, so every cleanup path can call
// it without checking first or releasing twice.
template <class T>
void Release(T*& object) {
    if (object) object->Release();
    object = nullptr;
}

// The sent folder of the store named "SMS".
IMAPIFolder* SentFolder(IMAPISession* session) {
    IMAPITable* stores = nullptr;
    IMsgStore* store = nullptr;
    if (FAILED(session->GetMsgStoresTable(0, &stores))) return nullptr;
    // Only the display name and the entry id are asked for. Their tags are still checked below
    // before the values are read.
    SizedSPropTagArray(2, columns) = {2, {PR_DISPLAY_NAME, PR_ENTRYID}};
    stores->SetColumns(reinterpret_cast<LPSPropTagArray>(&columns), 0);
    for (;;) {
        LPSRowSet rows = nullptr;
        // The store table is read one row at a time. A failed query or an empty row set ends the
        // scan with no store found.
        if (FAILED(stores->QueryRows(1, 0, &rows)) || rows->cRows == 0) {
            FreeProws(rows);
            break;
        }
        const SPropValue* props = rows->aRow[0].lpProps;
        // The name must equal "SMS" exactly, with the same case. If opening a matching store
        // fails, the scan moves on to later rows.
        if (props[0].ulPropTag == PR_DISPLAY_NAME && std::u16string(props[0].Value.lpszW) == u"SMS" &&
            props[1].ulPropTag == PR_ENTRYID) {
            session->OpenMsgStore(0, props[1].Value.bin.cb, reinterpret_cast<LPENTRYID>(props[1].Value.bin.lpb),
                                  nullptr, MAPI_BEST_ACCESS, &store);
        }
        FreeProws(rows);
        if (store) break;
    }
    Release(stores);
    if (!store) return nullptr;
    IMAPIFolder* folder = nullptr;
    SizedSPropTagArray(1, sent) = {1, {PR_IPM_SENTMAIL_ENTRYID}};
    ULONG count = 0;
    LPSPropValue value = nullptr;
    // The result must be exactly S_OK. A partial result, where the sent folder's entry id is not
    // available, is not used.
    if (store->GetProps(reinterpret_cast<LPSPropTagArray>(&sent), 0, &count, &value) == S_OK) {
        ULONG type = 0;
        IUnknown* opened = nullptr;
        // Only an entry that opens as a folder is returned. Anything else that was opened is
        // released, so the caller gets null.
        if (SUCCEEDED(store->OpenEntry(value->Value.bin.cb, reinterpret_cast<LPENTRYID>(value->Value.bin.lpb), nullptr,
                                       MAPI_BEST_ACCESS, &type, &opened)) &&
            type == MAPI_FOLDER) {
            folder = static_cast<IMAPIFolder*>(opened);
        } else if (opened) {
            opened->Release();
        }
    }
    // The property buffer and the store are freed on every path. The caller owns the folder that
    // is returned and must release it.
    MAPIFreeBuffer(value);
    Release(store);
    return folder;
}

bool StoreSent(const std::u16string& to, const std::u16string& body) {
    // Each successful MAPIInitialize is paired with the MAPIUninitialize at the end, whatever
    // happens in between.
    if (FAILED(MAPIInitialize(nullptr))) return false;
    IMAPISession* session = nullptr;
    bool stored = false;
    if (SUCCEEDED(MAPILogonEx(0, nullptr, nullptr, 0, &session))) {
        IMAPIFolder* folder = SentFolder(session);
        IMessage* message = nullptr;
        if (folder && SUCCEEDED(folder->CreateMessage(nullptr, 0, &message))) {
            FILETIME now{};
            GetSystemTimeAsFileTime(&now);
            // The text is stored as the subject, with delivery time set to now and the read flag
            // set. The property values point into to and body, which stay alive for every call
            // that uses them.
            SPropValue props[3] = {};
            props[0].ulPropTag = PR_SUBJECT;
            props[0].Value.lpszW = const_cast<LPWSTR>(body.c_str());
            props[1].ulPropTag = PR_MESSAGE_DELIVERY_TIME;
            props[1].Value.ft = now;
            props[2].ulPropTag = PR_MESSAGE_FLAGS;
            props[2].Value.l = MSGFLAG_READ;
            SPropValue recipient[3] = {};
            recipient[0].ulPropTag = PR_EMAIL_ADDRESS;
            recipient[0].Value.lpszW = const_cast<LPWSTR>(to.c_str());
            recipient[1].ulPropTag = PR_DISPLAY_NAME;
            recipient[1].Value.lpszW = const_cast<LPWSTR>(to.c_str());
            recipient[2].ulPropTag = PR_RECIPIENT_TYPE;
            recipient[2].Value.l = MAPI_TO;
            ADRLIST list{1, {{0, 3, recipient}}};
            // The steps run one after another and stop at the first failure. The message is saved
            // only if both setting the properties and adding the recipient succeed. Otherwise it
            // is released unsaved and false is returned.
            stored = SUCCEEDED(message->SetProps(3, props, nullptr)) &&
                     SUCCEEDED(message->ModifyRecipients(MODRECIP_ADD, &list)) && SUCCEEDED(message->SaveChanges(0));
        }
        Release(message);
        Release(folder);
        session->Logoff(0, 0, 0);
        session->Release();
    }
    MAPIUninitialize();
    return stored;
}

}  // namespace

std::optional<TmailCommand> ParseTmailCommand(const std::u16string& line) {
    auto words = Words(line);
    // Words come in name/value pairs. An odd count means a switch has no value.
    if (!words || words->size() % 2 != 0) return std::nullopt;
    TmailCommand command;
    bool service = false, to = false;
    for (size_t i = 0; i < words->size(); i += 2) {
        const std::u16string& name = (*words)[i];
        const std::u16string& value = (*words)[i + 1];
        // seen refers to the -to flag for every name except -service, including -body and unknown
        // names. It is read only in the -service/-to branch.
        bool& seen = name == u"-service" ? service : to;
        if (name == u"-service" || name == u"-to") {
            if (seen) return std::nullopt;
            seen = true;
            (name == u"-service" ? command.service : command.to) = value;
        } else if (name == u"-body") {
            // A second -body is refused even when the first one was empty, because an empty value
            // still counts as given.
            if (command.body) return std::nullopt;
            command.body = value;
        } else {
            return std::nullopt;
        }
    }
    // Example: the words -service SMS -to 123 form two pairs that set both required switches and
    // leave body absent, so the command is accepted.
    if (!service || !to) return std::nullopt;
    if (command.service != u"SMS" && command.service != u"ActiveSync") return std::nullopt;
    if (command.service != u"SMS" && command.body) return std::nullopt;
    return command;
}

int RunTmailCommand(const TmailCommand& command) {
    // Only "ActiveSync" reaches this point, and it is only logged.
    if (command.service != u"SMS") {
        Log("compose e-mail to \"" + Clean(command.to) + "\"");
        return 0;
    }
    // No text to send (absent or empty): the user writes it in the compose step, so nothing is
    // stored as sent.
    if (!command.body || command.body->empty()) {
        Log("compose SMS to \"" + Clean(command.to) + "\"");
        return 0;
    }
    // A text with no recipient is logged as a compose step, and nothing is stored.
    if (command.to.empty()) {
        Log("compose SMS to \"\" with text \"" + Clean(*command.body) + "\"");
        return 0;
    }
    bool stored = StoreSent(command.to, *command.body);
    Log(std::string(stored ? "sent" : "could not send") + " SMS to \"" + Clean(command.to) + "\": \"" +
        Clean(*command.body) + "\"");
    // 1 is returned only when storing the message failed. Every other path returns 0.
    return stored ? 0 : 1;
}

// The whole raw line is logged after it passes through the same cleaning as the other log text.
void LogRefusedTmailLine(const std::u16string& line) { Log("refused command line: " + Clean(line)); }
