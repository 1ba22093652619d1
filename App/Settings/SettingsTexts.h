#pragma once
// The settings window's and the onboarding's texts that name what only the other
// platform has, each beside the text shown on Linux. Where Linux has nothing to say
// the Linux text is empty and the line is left out.

#include <QString>

namespace brevanto::SettingsTexts {

struct Text {
    const char16_t* darwinText;
    const char16_t* linuxText;

    QString shown() const { return QString::fromUtf16(linuxText); }
    bool isShown() const { return linuxText[0] != u'\0'; }
};

// General.
inline constexpr Text decimalUnits{u"Decimal (GB, like Finder)", u"Decimal (GB)"};

// Scanning: iCloud placeholders do not exist here.
inline constexpr Text cloudPlaceholdersRow{u"iCloud placeholders", u""};
// The explorer is the Explore page here.
inline constexpr Text noExclusions{
    u"No exclusions. Use \u201CExclude from Future Scans\u201D in Disk Explorer, or add one here.",
    u"No exclusions. Use \u201CExclude from Future Scans\u201D in Explore, or add one here."};

// Permissions.
// Linux guards folders by their owners and modes only: there is no permission to grant,
// so what limits a scan is the folders this account cannot read.
inline constexpr Text permissionsFooter{
    u"Checked by trying to list folders macOS protects (Safari, Mail, Messages). Without Full Disk Access, "
    u"scans skip those folders and list them in Coverage. Brevanto requests no other permissions.",
    u"Folders this account cannot read are left out of scans and listed in Coverage. Brevanto asks for no "
    u"permissions."};
inline constexpr Text accessRow{u"Full Disk Access", u"Unreadable folders"};
inline constexpr Text accessNotChecked{u"Could not be checked", u"Left out and listed after each scan"};
inline constexpr Text openPrivacySettings{u"Open Privacy & Security", u""};

// Privacy & Index.
inline constexpr Text indexFooter{
    u"The index stores file names, sizes and dates from your scans. It never leaves this Mac. Clearing it "
    u"removes scan results only \u2014 no files on disk are touched.",
    u"The index stores file names, sizes and dates from your scans. It never leaves this computer. Clearing "
    u"it removes scan results only \u2014 no files on disk are touched."};

// Activity.
inline constexpr Text trackingFooter{
    u"Off by default. macOS reports which folders changed (not what is in the files). Changed folders are "
    u"rescanned with two low-priority workers, never on battery, in Low Power Mode or when the Mac is hot.",
    u"Off by default. Linux reports which folders changed (not what is in the files). Changed folders are "
    u"rescanned with two low-priority workers, never on battery, in power-saver mode or when the computer is "
    u"hot."};
inline constexpr Text historyKept{u"Up to 1 year, on this Mac only", u"Up to 1 year, on this computer only"};
inline constexpr Text alertsHeader{u"Alerts and menu bar", u"Alerts and system tray"};
inline constexpr Text notificationsOff{
    u"Notifications are off for Brevanto in System Settings \u203A Notifications.",
    u"No notification service is running on this desktop."};
inline constexpr Text showInTray{u"Show Brevanto in the menu bar", u"Show Brevanto in the system tray"};
inline constexpr Text noTray{u"", u"This desktop has no system tray."};
inline constexpr Text loginApproval{
    u"Approve Brevanto in System Settings \u203A General \u203A Login Items.",
    u"Approve Brevanto in System Settings \u203A General \u203A Login Items."};

// Onboarding.
inline constexpr Text welcomeSubtitle{
    u"See exactly what uses space on your Mac, measured from the file system.",
    u"See exactly what uses space on your computer, measured from the file "
    u"system."};
inline constexpr Text cloudNeverDownloaded{u"Files stored in iCloud are never downloaded by a scan.", u""};
inline constexpr Text accessExplanation{
    u"macOS keeps some folders private \u2014 Mail, Messages, Safari, other apps\u2019 data and Time "
    u"Machine. "
    u"Without Full Disk Access, Brevanto skips them and lists each one it could not read, so totals are "
    u"clearly marked as lower bounds.",
    u"Linux keeps folders private by owner and permissions. Brevanto skips those it may not read and lists "
    u"each one, so totals are clearly marked as lower bounds."};
inline constexpr Text accessHowTo{
    u"To include them: open System Settings \u2192 Privacy & Security \u2192 Full Disk Access and turn on "
    u"Brevanto. You may need to quit and reopen the app.",
    u""};
inline constexpr Text accessTitle{u"Full Disk Access (optional)", u"Folder permissions"};
inline constexpr Text accessUnknown{
    u"Could not be checked on this Mac",
    u"Folders this account cannot read are left out and listed after each scan."};
inline constexpr Text accessSummary{u"Could not be checked on this Mac",
                                    u"Left out and listed after each scan"};

} // namespace brevanto::SettingsTexts
