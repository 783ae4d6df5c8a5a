// The phone's own side of the cellular line: its number, operator, radio and network registration,
// and the line devices it offers. Kept in the file "phone" of the device directory, so every
// program on the device (and the device CLI) sees one phone; the state values show it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace hostce {

class Device;

struct PhoneRecord {
    std::u16string number;        // the phone's own number, the cellular line's address
    std::u16string operatorName;  // the network the phone registers with
    bool radioOn = true;
    bool registered = true;             // registered with the network (never while the radio is off)
    std::vector<std::u16string> lines;  // the line devices' names in device order
    uint32_t apiVersion = 0x20000;      // the one API version every line speaks
    uint32_t extVersion = 0x10000;      // the cellular line's extension version
};

class PhoneRadio {
public:
    explicit PhoneRadio(Device& device) : device_(device) {}

    // The phone as the file holds it; a fresh phone's when there is no file.
    PhoneRecord Read();
    // Changes the phone in one locked read-modify-write, then shows it in the state values ("Status"
    // bit 0x10 for the radio off, "Current Operator Name"). False when it could not be written.
    bool Change(const std::function<void(PhoneRecord&)>& change);

    static PhoneRecord Fresh();

private:
    std::string Path() const;
    bool ShowInState(const PhoneRecord& record);

    Device& device_;
};

}  // namespace hostce
