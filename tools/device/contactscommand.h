// `contacts`: seed and inspect the device's contacts store, as a person or a test would.
//   contacts list                          one line per contact in the store's order
//   contacts add FIELD=TEXT...             save a new contact; prints its OID
//   contacts set OID FIELD=TEXT...         change a contact (an empty TEXT clears the field)
//   contacts delete OID                    delete a contact
//   contacts picture OID FILE              store a host picture file as the contact's picture
//   contacts picture OID --clear           remove it
// FIELD is one of first, middle, last, fileas, mobile, home, home2, homefax, work, work2, workfax,
// pager, car, email1, email2, email3, company, department, jobtitle, categories, webpage, notes,
// ringtone (a phone path), birthday and anniversary (YYYY-MM-DD, years 100 to 4499).
#pragma once

#include <ostream>
#include <string>
#include <vector>

// Runs the command (its arguments after "contacts"); the exit code: 0 done, 1 failed, 2 bad usage.
int RunContactsCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
