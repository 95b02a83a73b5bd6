/*
 * Checks how player profiles are found by name, how the current one is chosen, and how both pass
 * through the enciphered users.dat. The tests fill or load the collection made by the fixture,
 * then compare its names in order, its current profile or the file on disk. Where a save is read
 * back, a second collection does the loading, so nothing left in memory can hide a loss. Files are
 * prepared and examined through the fixture's cipher helpers with kProfileKey.
 */
#include "game/records/user_profiles.h"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "engine/services/product.h"
#include "engine/storage/hier_storage.h"
#include "game/records/player_text.h"
#include "records_fixture.h"
#include "support/log_capture.h"

namespace glint {
namespace {

namespace fs = std::filesystem;

// The base constructor runs first, so the user folder exists and the program folder is set before
// the collection is created. Loading is left to each test, because several must put a file in
// place beforehand.
class UserProfilesTest : public test::RecordsTest {
protected:
    UserProfilesTest() : m_profiles(Create<TUserProfileCollection>()) {}
    // Joins the names in index order, so one comparison covers names, order and count: Ann then
    // Bob gives "Ann,Bob", and an empty collection gives "".
    std::string Names(IUserProfileCollection& profiles)
    {
        std::string names;
        for (int i = 0; i < profiles.GetCount(); ++i)
            names += (i ? "," : "") + profiles.GetProfile(TVariant(i))->GetName();
        return names;
    }
    Ref<TUserProfileCollection> m_profiles;
};

TEST_F(UserProfilesTest, FirstRunHasNoProfileAndNoCurrentOne)
{
    // The folder is fresh and holds no users.dat, which must count as an empty collection.
    m_profiles->LoadProfiles();
    EXPECT_EQ(m_profiles->GetCount(), 0);
    EXPECT_FALSE(m_profiles->GetCurrentProfile());
}

TEST_F(UserProfilesTest, NamesAreOnePlayerWhateverTheirCase)
{
    // The spelling that created the profile stays: asking for "ann" or "ANN" finds the same one
    // and leaves its name "Ann". Loading a document follows another rule, where the later spelling
    // replaces the earlier.
    Ref<IUserProfile> ann = m_profiles->FindOrCreateProfile("Ann");
    ASSERT_TRUE(ann);
    EXPECT_EQ(m_profiles->FindOrCreateProfile("ann"), ann);
    EXPECT_EQ(m_profiles->FindOrCreateProfile("ANN"), ann);
    EXPECT_EQ(m_profiles->GetCount(), 1);
    EXPECT_EQ(ann->GetName(), "Ann");
    EXPECT_EQ(m_profiles->GetProfile(TVariant("aNN")), ann);
    // GetProfile only looks up: an unknown name gives a null reference.
    EXPECT_FALSE(m_profiles->GetProfile(TVariant("Bob")));
}

TEST_F(UserProfilesTest, NamesAFileCannotGiveBackAreRefused)
{
    struct Case {
        const char* name;
        bool storable;
    };
    // Refused are line breaks, tabs and other control characters (\xc2\x85 is U+0085 in UTF-8),
    // the noncharacters U+FFFE and U+FFFF, and bytes that are not valid UTF-8: \xff never occurs
    // in it and \xc3 lacks its second byte. The empty name and percent signs are storable.
    const Case cases[] = {
        {"Zoë", true},           {"%level1%", true},      {"日本", true},  {"", true},         {"A\nB", false},
        {"A\rB", false},         {"Tab\there", false},    {"\x01", false}, {"del\x7f", false}, {"c1\xc2\x85", false},
        {"\xef\xbf\xbe", false}, {"\xef\xbf\xbf", false}, {"\xff", false}, {"\xc3", false},
    };
    test::TLogCapture log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsStorablePlayerText(c.name), c.storable);
        // A new collection for each case keeps the expected count at 0 or 1, whatever the earlier
        // names did.
        Ref<TUserProfileCollection> profiles = Create<TUserProfileCollection>();
        EXPECT_EQ(profiles->FindOrCreateProfile(c.name) != nullptr, c.storable);
        EXPECT_EQ(profiles->GetCount(), c.storable ? 1 : 0);
    }
}

TEST_F(UserProfilesTest, TheCurrentProfileFollowsTheRules)
{
    m_profiles->FindOrCreateProfile("Ann");
    Ref<IUserProfile> bob = m_profiles->FindOrCreateProfile("Bob");
    m_profiles->FindOrCreateProfile("Cid");

    m_profiles->SetCurrentProfile("BOB");
    EXPECT_EQ(m_profiles->GetCurrentProfile(), bob);
    // An unknown name clears the choice; Bob does not stay current.
    m_profiles->SetCurrentProfile("Nobody");
    EXPECT_FALSE(m_profiles->GetCurrentProfile());

    m_profiles->SetCurrentProfile("Bob");
    // Removing Ann moves Bob from index 1 to 0. The current profile must follow Bob himself, not
    // the position he had.
    m_profiles->Delete(TVariant("Ann"));
    EXPECT_EQ(m_profiles->GetCurrentProfile(), bob);
    m_profiles->Delete(TVariant(0)); // Bob, now first
    // Deleting the current profile leaves none; the choice does not pass on to Cid.
    EXPECT_FALSE(m_profiles->GetCurrentProfile());
    EXPECT_EQ(Names(*m_profiles), "Cid");

    m_profiles->SetCurrentProfile("Cid");
    m_profiles->Clear();
    EXPECT_FALSE(m_profiles->GetCurrentProfile());
}

TEST_F(UserProfilesTest, RoundTripThroughTheEncipheredFile)
{
    Ref<IUserProfile> ann = m_profiles->FindOrCreateProfile("Ann");
    ann->GetParams()->SetValue("Level", TVariant(12));
    ann->GetParams()->SetValue("PlayMode", TVariant("story"));
    // Markup, quotes and a line break inside the data storage must come back as plain text and not
    // turn into elements of the file.
    ann->SetDataStorage("<map seen=\"1\"/>\nline two");
    Ref<IUserProfile> bob = m_profiles->FindOrCreateProfile("Bob");
    bob->GetParams()->SetValue("Lives", TVariant(3));
    // A name with percent signs must come back as typed, with nothing put in place of %level1%.
    m_profiles->FindOrCreateProfile("%level1% 100%");
    m_profiles->SetCurrentProfile("Bob");
    ASSERT_TRUE(m_profiles->SaveProfiles());

    const std::string xml = Deciphered(m_temp.Read("TolvaGames/glintmarsh/users.dat"), kProfileKey);
    // The file is exactly the enciphered SaveToText, so the checks on the parsed document below
    // hold for both.
    EXPECT_EQ(xml, m_profiles->SaveToText());
    Ref<IHierStorage> root = ParseStorage(xml);
    EXPECT_EQ(root->GetName(), "userprofiles");
    EXPECT_EQ(root->GetAttribute("current_user_profile_name", TVariant("")).ToText(), "Bob");
    // Bob's empty data storage leaves no element.
    EXPECT_EQ(root->GetChild("userprofile", 1)->GetChildCount("datastorage"), 0);
    EXPECT_EQ(root->GetChild("userprofile", 0)
                  ->GetChild("params", 0)
                  ->GetChild("param", 0)
                  ->GetAttribute("value", TVariant(""))
                  .ToText(),
              "12");

    Ref<TUserProfileCollection> loaded = Create<TUserProfileCollection>();
    loaded->LoadProfiles();
    EXPECT_EQ(Names(*loaded), "Ann,Bob,%level1% 100%");
    EXPECT_EQ(loaded->GetCurrentProfile()->GetName(), "Bob");
    Ref<IUserProfile> annAgain = loaded->GetProfile(TVariant("Ann"));
    // Level was set as the number 12 but comes back as the text "12", since the file holds texts.
    EXPECT_EQ(annAgain->GetParams()->GetValue("Level", TVariant("")), TVariant("12"));
    EXPECT_EQ(annAgain->GetParams()->GetValue("PlayMode", TVariant("")), TVariant("story"));
    EXPECT_EQ(annAgain->GetDataStorage(), "<map seen=\"1\"/>\nline two");
    EXPECT_EQ(loaded->GetProfile(TVariant("Bob"))->GetDataStorage(), "");
}

TEST_F(UserProfilesTest, LaterElementsOfOneNameWin)
{
    // Ann and ANN are one player, as are Bob and bob. The second ANN element changes Level from 1
    // to 2 through the differently cased "level" and says nothing of Score or the data storage, so
    // 10 and "first" must survive.
    Ref<IHierStorage> root = ParseStorage(
        "<userprofiles current_user_profile_name=\"ann\">"
        "<userprofile name=\"Ann\"><params><param name=\"Level\" value=\"1\"/><param name=\"Score\" value=\"10\"/>"
        "</params><datastorage>first</datastorage></userprofile>"
        "<userprofile name=\"Bob\"><datastorage>bob's</datastorage></userprofile>"
        "<userprofile name=\"ANN\"><params><param name=\"level\" value=\"2\"/></params></userprofile>"
        "<userprofile name=\"bob\"><datastorage>later</datastorage></userprofile>"
        "<userprofile name=\"Bad&#10;Name\"/><userprofile name=\"Bad&#1;Too\"/>"
        "</userprofiles>");
    // Capturing starts after the parse, so only lines logged by LoadFromDocument are counted.
    test::TLogCapture log;
    ASSERT_TRUE(m_profiles->LoadFromDocument(root.Get()));
    // The merged profiles keep the places of their first elements and take the spelling of the
    // last. The two names with control characters get no profile, and the load logs a single line.
    EXPECT_EQ(Names(*m_profiles), "ANN,bob");
    EXPECT_EQ(log.Lines().size(), 1u);
    Ref<IUserProfile> ann = m_profiles->GetProfile(TVariant("Ann"));
    EXPECT_EQ(ann->GetParams()->GetValue("Level", TVariant("")), TVariant("2"));
    EXPECT_EQ(ann->GetParams()->GetValue("Score", TVariant("")), TVariant("10"));
    EXPECT_EQ(ann->GetDataStorage(), "first"); // the later element had none
    EXPECT_EQ(m_profiles->GetProfile(TVariant("Bob"))->GetDataStorage(), "later");
    // The attribute says "ann" while the profile ends up as "ANN": the current name is matched
    // without regard to case too.
    EXPECT_EQ(m_profiles->GetCurrentProfile(), ann);

    Ref<TUserProfileCollection> other = Create<TUserProfileCollection>();
    ASSERT_TRUE(other->LoadFromDocument(ParseStorage("<userprofiles current_user_profile_name=\"Zed\">"
                                                     "<userprofile name=\"Ann\"/></userprofiles>")
                                            .Get()));
    // A current name that no profile bears leaves no current profile, though Ann was loaded.
    EXPECT_FALSE(other->GetCurrentProfile());
    // Without the attribute there is no current profile, not the one with an empty name.
    Ref<TUserProfileCollection> unnamed = Create<TUserProfileCollection>();
    ASSERT_TRUE(unnamed->LoadFromDocument(ParseStorage("<userprofiles><userprofile/></userprofiles>").Get()));
    EXPECT_EQ(unnamed->GetCount(), 1);
    EXPECT_FALSE(unnamed->GetCurrentProfile());
}

TEST_F(UserProfilesTest, AStorageFileNamedInThePlayersFileIsNeverWritten)
{
    // Both the root and the profile name an output file in the program folder. Loading and saving
    // must drop these attributes, or a player's file could decide where the game writes.
    WriteUserFile("users.dat", Enciphered("<userprofiles _outstorage=\"file=%apppath%root.xml\">"
                                          "<userprofile name=\"Ann\" _outstorage=\"file=%apppath%ann.xml\"/>"
                                          "</userprofiles>",
                                          kProfileKey));
    m_profiles->LoadProfiles();
    // Ann must really have been loaded; otherwise the absence of the two files would prove
    // nothing.
    ASSERT_EQ(Names(*m_profiles), "Ann");
    ASSERT_TRUE(m_profiles->SaveProfiles());
    EXPECT_FALSE(fs::exists(fs::path(ProgramFolder()) / "root.xml"));
    EXPECT_FALSE(fs::exists(fs::path(ProgramFolder()) / "ann.xml"));
    // A profile without params still writes an empty params element, while an empty data storage
    // and a missing current profile write nothing.
    EXPECT_EQ(Deciphered(m_temp.Read("TolvaGames/glintmarsh/users.dat"), kProfileKey),
              "<userprofiles><userprofile name=\"Ann\"><params/></userprofile></userprofiles>");
}

TEST_F(UserProfilesTest, ABrokenFileIsSetAsideAndANewOneSaved)
{
    // The text is enciphered properly and only the XML is cut short, so it is the parse that
    // fails.
    WriteUserFile("users.dat", Enciphered("<userprofiles><unclosed", kProfileKey));
    test::TLogCapture log;
    m_profiles->LoadProfiles();
    EXPECT_EQ(m_profiles->GetCount(), 0);
    EXPECT_FALSE(fs::exists(UserFile("users.dat")));
    // The broken file is moved with its bytes unchanged, which frees the name users.dat for the
    // save below.
    EXPECT_EQ(m_temp.Read("TolvaGames/glintmarsh/users.dat.bad"), Enciphered("<userprofiles><unclosed", kProfileKey));

    m_profiles->FindOrCreateProfile("Ann");
    ASSERT_TRUE(m_profiles->SaveProfiles());
    Ref<TUserProfileCollection> loaded = Create<TUserProfileCollection>();
    loaded->LoadProfiles();
    EXPECT_EQ(Names(*loaded), "Ann");
    // Neither the new save nor the load after it touches the file set aside.
    EXPECT_TRUE(fs::exists(UserFile("users.dat.bad")));
}

TEST_F(UserProfilesTest, AFileThatCannotBeReadIsNotSavedOver)
{
    // A directory under the file's name exists but cannot be read as a file, which differs from
    // both a missing and a broken one.
    fs::create_directories(UserFile("users.dat"));
    test::TLogCapture log;
    m_profiles->LoadProfiles();
    m_profiles->FindOrCreateProfile("Ann");
    // After such a load the save must refuse: what lies there was never read, and writing would
    // replace it with Ann alone.
    EXPECT_FALSE(m_profiles->SaveProfiles());
    EXPECT_TRUE(fs::is_directory(UserFile("users.dat")));
}

TEST_F(UserProfilesTest, TheProgramFolderIsNeverRead)
{
    // The file is valid and under the right key, so a count of 0 can only mean that this folder
    // was not consulted.
    WriteProgramFile("users.dat", Enciphered("<userprofiles><userprofile name=\"Ann\"/></userprofiles>", kProfileKey));
    m_profiles->LoadProfiles();
    EXPECT_EQ(m_profiles->GetCount(), 0);
}

} // namespace
} // namespace glint
