/*
 * Online settings are read from an INI file. Missing keys take their defaults, and a web folder
 * gets a trailing slash, with the home page built on it.
 */
#include "books/core/ini.h"
#include "online/core/onlinesettings.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace sora;

TEST(OnlineSettings, DefaultsFillMissingKeysAndTheWebFolderEndsWithASlash) {
    QTemporaryDir dir;
    const QString file = dir.filePath("CkSet.ini");
    OnlineSettings s = ReadOnlineSettingsFile(file);
    EXPECT_TRUE(s.webFolder.endsWith('/'));
    EXPECT_EQ(s.homePage, s.webFolder + "top.htm");
    EXPECT_EQ(s.mailPort, "587");
    EXPECT_EQ(s.timeoutSeconds, 15);

    // A timeout that is not a number and a blank mail port both fall back to their defaults.
    WriteIniValues(
        file, kOnlineSection,
        {{"WebFolder", "http://127.0.0.1:8080/maker"}, {"TimeOut", "x"}, {"MailPort", " "}});
    s = ReadOnlineSettingsFile(file);
    EXPECT_EQ(s.webFolder, "http://127.0.0.1:8080/maker/");
    EXPECT_EQ(s.homePage, "http://127.0.0.1:8080/maker/top.htm");
    EXPECT_EQ(s.timeoutSeconds, 15);
    EXPECT_EQ(s.mailPort, "587");
}
