// The contact properties the store keeps, by id. The ids the programs name (ring tone, picture,
// categories) are the phone's; the others are the store's own and reached through IContact.
#pragma once

#include <hostce/poom.h>

namespace hostce {

#define HOSTCE_TEXT_PROP(n) ((CEPROPID(0x4000 + (n)) << 16) | CEVT_LPWSTR)
#define HOSTCE_DATE_PROP(n) ((CEPROPID(0x4000 + (n)) << 16) | CEVT_R8)

enum ContactProp : CEPROPID {
    kFirstName = HOSTCE_TEXT_PROP(1),
    kMiddleName = HOSTCE_TEXT_PROP(2),
    kLastName = HOSTCE_TEXT_PROP(3),
    kFileAs = HOSTCE_TEXT_PROP(4),
    kMobilePhone = HOSTCE_TEXT_PROP(5),
    kHomePhone = HOSTCE_TEXT_PROP(6),
    kHome2Phone = HOSTCE_TEXT_PROP(7),
    kHomeFax = HOSTCE_TEXT_PROP(8),
    kBusinessPhone = HOSTCE_TEXT_PROP(9),
    kBusiness2Phone = HOSTCE_TEXT_PROP(10),
    kBusinessFax = HOSTCE_TEXT_PROP(11),
    kPager = HOSTCE_TEXT_PROP(12),
    kCarPhone = HOSTCE_TEXT_PROP(13),
    kEmail1 = HOSTCE_TEXT_PROP(14),
    kEmail2 = HOSTCE_TEXT_PROP(15),
    kEmail3 = HOSTCE_TEXT_PROP(16),
    kCompany = HOSTCE_TEXT_PROP(17),
    kDepartment = HOSTCE_TEXT_PROP(18),
    kJobTitle = HOSTCE_TEXT_PROP(19),
    kWebPage = HOSTCE_TEXT_PROP(20),
    kHomeStreet = HOSTCE_TEXT_PROP(21),
    kHomeCity = HOSTCE_TEXT_PROP(22),
    kHomeState = HOSTCE_TEXT_PROP(23),
    kHomePostalCode = HOSTCE_TEXT_PROP(24),
    kHomeCountry = HOSTCE_TEXT_PROP(25),
    kBusinessStreet = HOSTCE_TEXT_PROP(26),
    kBusinessCity = HOSTCE_TEXT_PROP(27),
    kBusinessState = HOSTCE_TEXT_PROP(28),
    kBusinessPostalCode = HOSTCE_TEXT_PROP(29),
    kBusinessCountry = HOSTCE_TEXT_PROP(30),
    kBody = HOSTCE_TEXT_PROP(31),
    kBirthday = HOSTCE_DATE_PROP(32),
    kAnniversary = HOSTCE_DATE_PROP(33),
    kCategories = PIMPR_CATEGORIES,
    kRingtone = PIMPR_RINGTONE,
    kPicture = PIMPR_PICTURE,
};

#undef HOSTCE_TEXT_PROP
#undef HOSTCE_DATE_PROP

// The nine telephone numbers, in the order a match prefers them.
inline constexpr CEPROPID kPhoneProps[] = {kMobilePhone,    kHomePhone,   kHome2Phone, kHomeFax, kBusinessPhone,
                                           kBusiness2Phone, kBusinessFax, kPager,      kCarPhone};
inline constexpr CEPROPID kEmailProps[] = {kEmail1, kEmail2, kEmail3};

// True for an id the store keeps for a contact.
bool IsContactProp(CEPROPID id);

// The date IContact answers for a date that is not set: 1 January 4501.
inline constexpr double kNoDate = 949998.0;

}  // namespace hostce
