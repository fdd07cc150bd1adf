#pragma once

#include <QString>

namespace quillan {

// The addresses and names the share command and the about window use. They are read from the
// user's settings (QSettings, organisation and application "Quillan"), so a reseller can point
// them elsewhere without a new build; the defaults name nobody.
struct TQuillanSettings {
    QString DeveloperName;
    QString HotelSoftwareAddress;
    QString RestaurantSoftwareAddress;
    // The number the about window's chat button opens a conversation with.
    QString ChatNumber;
    // The desktop messaging link the share command opens; the customer's number follows it.
    QString ShareLinkPrefix;
    // The web send page the about window's chat button opens; the chat number follows it.
    QString ChatLinkPrefix;
    // Where the place in every document and the reading preferences are kept; empty keeps
    // nothing (the defaults, as tests use them).
    QString ReadingStateFile;

    static TQuillanSettings Defaults();
    static TQuillanSettings Load();
};

} // namespace quillan
