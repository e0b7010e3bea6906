/*
 * Names of rows in table CONFIGURATION, as Latin-1 literals usable wherever a QString name is
 * wanted. The literal text is what is stored in the NAME column, so changing one leaves rows saved
 * under the old name unread. Each name must stay distinct from the others, or two settings would
 * share one row.
 */
#pragma once

#include <QLatin1String>

namespace marvolt::keys {

// Rows of table CONFIGURATION that the channels and the configuration dialog use.
inline constexpr QLatin1String kPhoneNumber{"PhoneNumber"};
inline constexpr QLatin1String kSmsNotificationFormat{"SMSNotificationFormat"};
inline constexpr QLatin1String kTrayNotificationFormat{"TrayNotificationFormat"};
inline constexpr QLatin1String kEmailNotificationFormat{"EmailNotificationFormat"};
inline constexpr QLatin1String kEmailServer{"EmailServer"};
inline constexpr QLatin1String kEmailPort{"EmailPort"};
inline constexpr QLatin1String kEmailSsl{"EmailSSL"};
inline constexpr QLatin1String kEmailLogin{"EmailLogin"};
inline constexpr QLatin1String kEmailPassword{"EmailPassword"};
inline constexpr QLatin1String kEmailRecipient{"EmailRecipient"};
inline constexpr QLatin1String kEmailSenderEmail{"EmailSenderEmail"};
inline constexpr QLatin1String kLanguage{"Language"};

// The channel switches: the entry number of each, 0 "Disabled" and 1 "Enabled".
inline constexpr QLatin1String kSmsNotification{"SMSNotification"};
inline constexpr QLatin1String kTrayNotification{"TrayNotification"};
inline constexpr QLatin1String kEmailNotification{"EmailNotification"};
inline constexpr QLatin1String kSoundNotification{"SoundNotification"};

// The main window's state, read at start and saved at close.
inline constexpr QLatin1String kShowResultsId{"ShowResultsID"};
// The window's position and size, each stored as its own row.
inline constexpr QLatin1String kWidth{"Width"};
inline constexpr QLatin1String kTop{"Top"};
inline constexpr QLatin1String kLeft{"Left"};
inline constexpr QLatin1String kHeight{"Height"};
// Each toolbar's row and position are separate rows. The stored names keep their short prefixes,
// so these texts must stay as they are even if the constants are renamed.
inline constexpr QLatin1String kEditToolbarRow{"tbEditRow"};
inline constexpr QLatin1String kEditToolbarPos{"tbEditPos"};
inline constexpr QLatin1String kOtherToolbarRow{"tbOtherRow"};
inline constexpr QLatin1String kOtherToolbarPos{"tbOtherPos"};
inline constexpr QLatin1String kSortItemIndex{"cbSortItemIndex"};
inline constexpr QLatin1String kTaskListLayout{"tvSchedule"};
inline constexpr QLatin1String kResultsLayout{"tvResults"};

}  // namespace marvolt::keys
