// The high scores and the profiles against a process killed at any moment: a child saves both,
// generation after generation, and is killed with SIGKILL at random moments
// (tests/support/kill_loop.h). After every kill both files must load through their own loaders
// whole, each with the content of the last save the child finished or of the one it was in.
#include <filesystem>
#include <iostream>
#include <string>

#include <gtest/gtest.h>

#include "engine/services/user_store.h"
#include "game/records/high_scores.h"
#include "game/records/user_profiles.h"
#include "records_fixture.h"
#include "support/kill_loop.h"

namespace glint {
namespace {

constexpr char kTables[] = "\\record_table={name=kingdom\\max_records=60\\record_structure="
                           "{param=Score\\param=Player\\param=Level}}";
constexpr int kRecords = 60;
constexpr int kProfiles = 60;

// Tens of kilobytes each, so that many kills land inside a write; every record and profile
// carries the generation.
Ref<THighScores> Scores(int generation)
{
    ResetRecordNumbers();
    Ref<THighScores> scores = Create<THighScores>(kTables);
    for (int i = 0; i < kRecords; ++i)
        scores->AddRecord(test::Params("Score=" + std::to_string(kRecords - i) +
                                       "\\Player=" + std::string(150, 'a' + i % 26) + std::to_string(i) +
                                       "\\Level=" + std::to_string(generation))
                              .Get(),
                          "kingdom");
    return scores;
}

Ref<TUserProfileCollection> Profiles(int generation)
{
    Ref<TUserProfileCollection> profiles = Create<TUserProfileCollection>();
    const std::string gen = std::to_string(generation);
    for (int i = 0; i < kProfiles; ++i) {
        Ref<IUserProfile> profile = profiles->FindOrCreateProfile("Player " + std::to_string(i));
        profile->GetParams()->SetValue("Generation", TVariant(gen));
        profile->GetParams()->SetValue("Level", TVariant(i));
        profile->SetDataStorage("<progress generation=\"" + gen + "\">" + std::string(400, 'a' + i % 26) +
                                "</progress>");
    }
    profiles->SetCurrentProfile("Player " + gen.substr(gen.size() - 1));
    return profiles;
}

int BrokenFilesSetAside(const std::string& folder)
{
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().find(".bad") != std::string::npos) ++count;
    return count;
}

class RecordsCrashTest : public test::RecordsTest {};

TEST_F(RecordsCrashTest, AKilledSaveLeavesBothFilesOldOrNewAndWhole)
{
    const test::TKillLoopOptions options = test::KillLoopOptionsFromEnvironment();
    ASSERT_TRUE(Scores(0)->SaveHighScores());
    ASSERT_TRUE(Profiles(0)->SaveProfiles());
    int killsMidSave = 0;
    const test::TKillLoopResult result = test::RunKillLoop(
        options, [](int gen) { return Scores(gen)->SaveHighScores() && Profiles(gen)->SaveProfiles(); },
        [&](int finished) -> std::optional<int> {
            if (test::TemporaryFilesIn(UserFolder()) > 0) ++killsMidSave;
            // A new run, as after the crash: it also clears the dead child's temporary file.
            EndUserStore();
            StartUserStore();
            ResetRecordNumbers();
            Ref<THighScores> scores = Create<THighScores>(kTables);
            scores->LoadHighScores(false);
            Ref<TUserProfileCollection> profiles = Create<TUserProfileCollection>();
            profiles->LoadProfiles();

            Ref<IRecordCollection> records = scores->GetTables()->GetTable(TVariant(0))->GetRecords();
            const int scoresGen =
                records->GetCount() == 0
                    ? -1
                    : records->GetRecord(TVariant(0))->GetParams()->GetValue("Level", TVariant("")).ToInt().value_or(-1);
            const int profilesGen = profiles->GetCount() == 0 ? -1
                                                              : profiles->GetProfile(TVariant(0))
                                                                    ->GetParams()
                                                                    ->GetValue("Generation", TVariant(""))
                                                                    .ToInt()
                                                                    .value_or(-1);
            // The profiles are saved after the high scores of the same generation.
            EXPECT_TRUE(scoresGen == finished || scoresGen == finished + 1)
                << "finished " << finished << ", found " << scoresGen;
            EXPECT_TRUE(profilesGen == finished || profilesGen == finished + 1)
                << "finished " << finished << ", found " << profilesGen;
            EXPECT_LE(profilesGen, scoresGen);
            if (::testing::Test::HasFailure()) return std::nullopt;
            EXPECT_EQ(scores->SaveToText(), Scores(scoresGen)->SaveToText());
            EXPECT_EQ(profiles->SaveToText(), Profiles(profilesGen)->SaveToText());
            EXPECT_EQ(BrokenFilesSetAside(UserFolder()), 0);
            if (::testing::Test::HasFailure()) return std::nullopt;
            // The next child saves both from the generation after the profiles'.
            return profilesGen;
        });
    ASSERT_EQ(result.failure, "");
    EXPECT_EQ(test::TemporaryFilesIn(UserFolder()), 0);
    std::cout << "[ crash    ] " << result.kills << " kills (seed " << options.seed
              << "): high scores and profiles loaded whole after every kill; " << killsMidSave
              << " left a temporary file, " << result.killsBeforeReport << " came after a save before its report\n";
    RecordProperty("kills", result.kills);
    RecordProperty("kills_mid_save", killsMidSave);
}

} // namespace
} // namespace glint
