/*
 * Checks score tables from a single insertion up to the file that keeps them between runs. Records
 * enter a table through one of three operations, which keep it sorted by falling score, cut it to
 * its size and note where the last record went. The file tests save the tables as an enciphered
 * document in the player's folder and load them into a fresh object built from the same
 * definition, falling back to the program folder. Several of them damage or block a file first, to
 * show when a later save may go ahead and when it has to fail.
 */
#include "game/records/high_scores.h"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "engine/foundation/text.h"
#include "engine/services/language.h"
#include "engine/services/product.h"
#include "engine/storage/hier_storage.h"
#include "records_fixture.h"
#include "support/log_capture.h"

namespace glint {
namespace {

namespace fs = std::filesystem;
using test::Params;

// In an init string a backslash separates the params and braces enclose a nested init string, so
// the table's structure is itself a list of param names.
constexpr char kProductTables[] = "\\record_table={name=kingdom\\max_records=10\\record_structure="
                                  "{param=Score\\param=Player\\param=Level}}";

// Records as "Player Score, Player Score ...", in table order.
std::string Rows(IRecordTable* table)
{
    // A missing or empty value prints as nothing but its space stays, so a record without a score
    // shows as "NoScore " with a trailing blank.
    std::string rows;
    Ref<IRecordCollection> records = table->GetRecords();
    for (int i = 0; i < records->GetCount(); ++i) {
        Ref<IParamCollection> params = records->GetRecord(TVariant(i))->GetParams();
        rows += (i ? ", " : "") + params->GetValue("Player", TVariant("")).ToText() + " " +
                params->GetValue("Score", TVariant("")).ToText();
    }
    return rows;
}

// The structure decides which params a record can hold. Tests that need a further param, such as
// Const, must name it here, because AddRecord drops those the structure lacks.
Ref<TRecordTable> Table(int maxRecords, const char* structure = "param=Score\\param=Player\\param=Level")
{
    return Create<TRecordTable>("name=t\\max_records=" + std::to_string(maxRecords) + "\\record_structure={" +
                                structure + "}");
}

// Fills the table through AddRecord from "Player Score, Player Score ...".
void Fill(TRecordTable& table, const std::string& rows)
{
    // Splitting "Ann 700, Bob 600" at the comma leaves " Bob 600" with a leading blank. It has to
    // be trimmed first, or the first space found would be at 0 and the player's name empty.
    for (const std::string& row : SplitParams(rows, ',')) {
        const std::string_view text = TrimBlanks(row);
        const std::size_t space = text.find(' ');
        Ref<IParamCollection> params =
            Params("Player=" + std::string(text.substr(0, space)) + "\\Score=" + std::string(text.substr(space + 1)));
        // Each row must qualify when its turn comes, so the table needs room for all of them. A
        // failed ASSERT leaves only Fill; the calling test goes on with a partly filled table.
        ASSERT_TRUE(table.AddRecord(params.Get())) << row;
    }
}

// Selects which of the table's three ways in a case drives, so that one test body and one list of
// cases serve them all.
enum class Op { Add, AddIfFree, Submit };

struct InsertionCase {
    const char* name;
    int maxRecords;
    const char* before;
    Op op;
    const char* params; // init string of the params handed over
    // For Submit this tells whether a record was added or changed its place, not whether anything
    // was stored: a better score that keeps its rank is taken over and still gives false.
    bool result;        // a record returned (Add, AddIfFree), or the result of Submit
    const char* after;
    // The index from zero where the record ended up, or -1 when the call was refused. A submit
    // that updates a record in place reports that place too, although its result is false.
    int lastAdded;
};

class InsertionTest : public test::RecordsTest, public ::testing::WithParamInterface<InsertionCase> {};

TEST_P(InsertionTest, FollowsTheTableRules)
{
    const InsertionCase& c = GetParam();
    Ref<TRecordTable> table = Table(c.maxRecords);
    Fill(*table, c.before);
    // Fill has just added records and so moved the last added index. Without this reset a refused
    // call would show the index left by Fill instead of -1.
    table->ResetLastAdded();
    Ref<IParamCollection> params = Params(c.params);
    test::TLogCapture quiet;
    bool result = false;
    switch (c.op) {
    case Op::Add: result = table->AddRecord(params.Get()) != nullptr; break;
    case Op::AddIfFree: result = table->AddRecordIfPlayerFree(params.Get()) != nullptr; break;
    case Op::Submit: result = table->SubmitRecord(params.Get()); break;
    }
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(Rows(table.Get()), c.after);
    EXPECT_EQ(table->GetLastAddedIndex(), c.lastAdded);
}

// The scores fall in steps of 100 so that a new one has a clear place between two of them. The
// same rows fill a table of 3 and leave two places free in a table of 5.
constexpr char kThree[] = "Ann 700, Bob 600, Cid 500";

// A tie goes behind the older record. In the full table of 3, a score of 500 would therefore rank
// fourth and is refused, while 501 takes index 2 and pushes Cid out. With room to spare, a second
// 600 lands at index 2, behind Bob. Submit rewrites the player's own record and then moves it,
// even downwards: Ann's 700 becomes 550 and sinks to index 1. A score that is missing, not a
// number or below 1 changes nothing in any of these cases.
INSTANTIATE_TEST_SUITE_P(
    HighScores, InsertionTest,
    ::testing::Values(
        InsertionCase{"ZeroNeverQualifies", 10, "", Op::Add, "Player=Ann\\Score=0", false, "", -1},
        InsertionCase{"NegativeNeverQualifies", 10, "", Op::Add, "Player=Ann\\Score=-5", false, "", -1},
        InsertionCase{"OneQualifiesInAnEmptyTable", 10, "", Op::Add, "Player=Ann\\Score=1", true, "Ann 1", 0},
        InsertionCase{"NoScoreAddsNothing", 10, "", Op::Add, "Player=Ann", false, "", -1},
        InsertionCase{"NonNumericScoreAddsNothing", 10, "", Op::Add, "Player=Ann\\Score=lots", false, "", -1},
        InsertionCase{"TableWithoutSizeTakesNothing", 0, "", Op::Add, "Player=Ann\\Score=9", false, "", -1},
        InsertionCase{"FullTableRefusesTheLastScore", 3, kThree, Op::Add, "Player=Dan\\Score=500", false, kThree, -1},
        InsertionCase{"FullTableTakesOneMoreAndDropsTheLast", 3, kThree, Op::Add, "Player=Dan\\Score=501", true,
                      "Ann 700, Bob 600, Dan 501", 2},
        InsertionCase{"EqualScoreGoesAfterTheOlderRecord", 5, kThree, Op::Add, "Player=Dan\\Score=600", true,
                      "Ann 700, Bob 600, Dan 600, Cid 500", 2},
        InsertionCase{"EqualToTheBestGoesSecond", 5, kThree, Op::Add, "Player=Dan\\Score=700", true,
                      "Ann 700, Dan 700, Bob 600, Cid 500", 1},
        InsertionCase{"ParamsTheStructureLacksAreNotTaken", 5, "", Op::Add, "Player=Dan\\Score=10\\Cheat=yes", true,
                      "Dan 10", 0},
        InsertionCase{"PlayerWithARecordIsNotFree", 5, kThree, Op::AddIfFree, "Player=Bob\\Score=900", false, kThree,
                      -1},
        InsertionCase{"FreePlayerIsAdded", 5, kThree, Op::AddIfFree, "Player=Dan\\Score=900", true,
                      "Dan 900, Ann 700, Bob 600, Cid 500", 0},
        InsertionCase{"SubmitRaisesThePlayersRecord", 5, kThree, Op::Submit, "Player=Cid\\Score=800", true,
                      "Cid 800, Ann 700, Bob 600", 0},
        InsertionCase{"SubmitReplacesEvenWithALowerScore", 5, kThree, Op::Submit, "Player=Ann\\Score=550", true,
                      "Bob 600, Ann 550, Cid 500", 1},
        InsertionCase{"SubmitKeepingItsPlaceMovesNothing", 5, kThree, Op::Submit, "Player=Bob\\Score=650", false,
                      "Ann 700, Bob 650, Cid 500", 1},
        InsertionCase{"SubmitOfANewPlayerAdds", 5, kThree, Op::Submit, "Player=Dan\\Score=550", true,
                      "Ann 700, Bob 600, Dan 550, Cid 500", 2},
        InsertionCase{"SubmitBelowAFullTableIsRefused", 3, kThree, Op::Submit, "Player=Cid\\Score=400", false, kThree,
                      -1},
        InsertionCase{"SubmitWithoutScoreIsRefused", 5, kThree, Op::Submit, "Player=Ann", false, kThree, -1},
        InsertionCase{"SubmitWithNonNumericScoreIsRefused", 5, kThree, Op::Submit, "Player=Ann\\Score=1st", false,
                      kThree, -1},
        // The sort's own tie order: the records of equal score behind a sinking record swap.
        InsertionCase{"SinkingRecordReordersEqualScoresBehindIt", 5, "Ann 150, Bob 100, Cid 100", Op::Submit,
                      "Player=Ann\\Score=50", true, "Cid 100, Bob 100, Ann 50", 2}),
    [](const ::testing::TestParamInfo<InsertionCase>& info) { return std::string(info.param.name); });

TEST(RecordTest, NamesCountUpAndStayAndTheScoreReadsAsAnInteger)
{
    // The number in a record's name comes from a counter shared by all records, so it has to start
    // over for the names expected here.
    ResetRecordNumbers();
    Ref<TRecord> first = Create<TRecord>("param=Score\\param=Player");
    Ref<TRecord> second = Create<TRecord>("param=Score");
    EXPECT_EQ(first->GetName(), "Record1");
    EXPECT_EQ(second->GetName(), "Record2");
    // A name set from outside is ignored; the record keeps the one it was numbered with.
    first->SetName("Mine");
    EXPECT_EQ(first->GetName(), "Record1");
    // The structure fixes the params and their order, all empty at first.
    ASSERT_EQ(first->GetParams()->GetCount(), 2);
    EXPECT_EQ(first->GetParams()->GetParam(TVariant(1))->GetName(), "Player");
    // The param exists but is empty, so its own empty value comes back and not the default "none".
    EXPECT_TRUE(first->GetParams()->GetValue("Player", TVariant("none")).IsEmpty());

    // A score of -1 stands for no usable number, whether the param is empty, holds other text or
    // is not in the structure at all. It lies below every score that can qualify.
    EXPECT_EQ(first->GetScore(), -1);
    // A leading dollar sign marks a hexadecimal number, so "$10" reads as 1 * 16 + 0 = 16.
    first->GetParams()->SetValue("Score", TVariant("$10"));
    EXPECT_EQ(first->GetScore(), 16);
    first->GetParams()->SetValue("Score", TVariant("many"));
    EXPECT_EQ(first->GetScore(), -1);
    Ref<TRecord> noScore = Create<TRecord>("param=Player");
    EXPECT_EQ(noScore->GetScore(), -1);
}

// Text that is not a number gives 10, but a missing max_records gives 0, and a table of size 0
// takes no records.
TEST(RecordTableTest, MaxRecordsIsTenWhenNotANumber)
{
    EXPECT_EQ(Create<TRecordTable>("max_records=ten")->GetMaxRecords(), 10);
    EXPECT_EQ(Create<TRecordTable>("max_records=4")->GetMaxRecords(), 4);
    EXPECT_EQ(Create<TRecordTable>("name=x")->GetMaxRecords(), 0);
}

// The table has three places and starts with two records, Ann's own and one for Cid that carries
// Const. The structure must list Const, or the mark would be dropped on the way in.
class ConstRecordTest : public test::RecordsTest {
protected:
    // Cid's record belongs to the table.
    ConstRecordTest() : m_table(Table(3, "param=Score\\param=Player\\param=Const"))
    {
        m_table->AddRecord(Params("Player=Ann\\Score=700").Get());
        m_table->AddRecord(Params("Player=Cid\\Score=600\\Const=yes").Get());
        // The two records above set the last added index; clearing it leaves the index to the call
        // under test.
        m_table->ResetLastAdded();
    }
    Ref<TRecordTable> m_table;
};

// The search for a player's record passes over those marked Const. Ann is therefore taken while
// Cid counts as free, and Cid's 100 joins as a second row under the same name.
TEST_F(ConstRecordTest, AConstRecordIsNobodysOwn)
{
    EXPECT_FALSE(m_table->IsPlayerFree("Ann"));
    EXPECT_TRUE(m_table->IsPlayerFree("Cid"));
    EXPECT_TRUE(m_table->AddRecordIfPlayerFree(Params("Player=Cid\\Score=100").Get()));
    EXPECT_EQ(Rows(m_table.Get()), "Ann 700, Cid 600, Cid 100");
}

// For a player with a record of their own, Submit would rewrite it. Here the 600 is marked Const,
// so 650 comes in as a new record at index 1 and the marked one moves down to index 2.
TEST_F(ConstRecordTest, SubmitLeavesAConstRecordAloneAndAddsTheirOwn)
{
    EXPECT_TRUE(m_table->SubmitRecord(Params("Player=Cid\\Score=650").Get()));
    EXPECT_EQ(Rows(m_table.Get()), "Ann 700, Cid 650, Cid 600");
    EXPECT_EQ(m_table->GetLastAddedIndex(), 1);
    // The mark is still on the record at index 2, which shows that the row was moved and not
    // rebuilt from the submitted params.
    EXPECT_EQ(m_table->GetRecords()->GetRecord(TVariant(2))->GetParams()->GetValue("Const", TVariant("")).ToText(),
              "yes");
}

// Const guards against being rewritten, not against being outranked. Bob's 650 fills the third
// place, then Dan's 640 makes a fourth row and Cid's 600, now the lowest, drops out.
TEST_F(ConstRecordTest, AConstRecordStillFallsOutOfAFullTable)
{
    ASSERT_TRUE(m_table->AddRecord(Params("Player=Bob\\Score=650").Get()));
    ASSERT_TRUE(m_table->AddRecord(Params("Player=Dan\\Score=640").Get()));
    EXPECT_EQ(Rows(m_table.Get()), "Ann 700, Bob 650, Dan 640");
}

TEST(HighScoresTest, TheNamedTableAnswersAndAnUnknownOneGivesNothing)
{
    Ref<THighScores> scores = Create<THighScores>(kProductTables);
    Ref<IParamCollection> params = Params("Player=Ann\\Score=40\\Level=3");
    // A wrong table name is an ordinary refusal: the query and the submit give false and the two
    // adds give null, with no table made on the way.
    EXPECT_FALSE(scores->IsHighScore(40, "nowhere"));
    EXPECT_FALSE(scores->AddRecord(params.Get(), "nowhere"));
    EXPECT_FALSE(scores->AddRecordIfPlayerFree(params.Get(), "nowhere"));
    EXPECT_FALSE(scores->SubmitRecord(params.Get(), "nowhere"));

    // Table names are matched without case. The table is still empty here, so a score of 40
    // qualifies.
    EXPECT_TRUE(scores->IsHighScore(40, "KINGDOM"));
    EXPECT_TRUE(scores->AddRecord(params.Get(), "kingdom"));
    // Ann got a record from the line before, so the same params are now refused.
    EXPECT_FALSE(scores->AddRecordIfPlayerFree(params.Get(), "kingdom"));
    Ref<IRecordTable> kingdom = scores->GetTables()->GetTable(TVariant("kingdom"));
    EXPECT_EQ(kingdom->GetLastAddedIndex(), 0);
    scores->ResetLastAdded();
    EXPECT_EQ(kingdom->GetLastAddedIndex(), -1);
    // Clearing empties the tables but keeps them: the reference taken earlier still answers, now
    // with no records.
    scores->ClearAll();
    EXPECT_EQ(kingdom->GetRecords()->GetCount(), 0);
}

// --- the file -------------------------------------------------------------------------------

class HighScoreFileTest : public test::RecordsTest {
protected:
    // Each call gives an object with empty tables and nothing carried over from an earlier one, as
    // at a program start. Whatever it shows after a load must have come from a file.
    Ref<THighScores> NewScores() { return Create<THighScores>(kProductTables); }
    std::string Kingdom(THighScores& scores) { return Rows(scores.GetTables()->GetTable(TVariant("kingdom")).Get()); }
    // Loads the deciphered text, as the loader gets it from the user store.
    void LoadText(THighScores& scores, std::string_view xml)
    {
        Ref<IHierStorage> root = ParseStorage(xml);
        // This enters behind the file search and the cipher, so the test text can stay readable
        // and no file is needed.
        ASSERT_TRUE(scores.LoadFromDocument(root.Get()));
    }
};

// Only the table's name and its records are written; size and structure come from the definition
// at the next start. The params follow the structure's order, and the expected "Record1" needs the
// record counter to be at its start.
TEST_F(HighScoreFileTest, SavesTheDocumentTheFileHolds)
{
    Ref<THighScores> scores = NewScores();
    ASSERT_TRUE(scores->AddRecord(Params("Score=500\\Player=Ann\\Level=3").Get(), "kingdom"));
    EXPECT_EQ(scores->SaveToText(),
              "<highscores><recordtables><recordtable name=\"kingdom\"><records><record name=\"Record1\"><params>"
              "<param name=\"Score\">500</param><param name=\"Player\">Ann</param><param name=\"Level\">3</param>"
              "</params></record></records></recordtable></recordtables></highscores>");
}

TEST_F(HighScoreFileTest, RoundTripThroughThePlayersFileNamesRecordsAfresh)
{
    Ref<THighScores> scores = NewScores();
    // Bob and Cid tie at 300, so the order of adding decides between them, and the file has to
    // preserve it. Ann comes second but ranks first, which gives her the name "Record2" in the
    // saved text.
    for (const char* params :
         {"Score=300\\Player=Bob\\Level=2", "Score=500\\Player=Ann\\Level=3", "Score=300\\Player=Cid\\Level=1"})
        ASSERT_TRUE(scores->AddRecord(Params(params).Get(), "kingdom"));
    ASSERT_TRUE(scores->SaveHighScores());
    const std::string bytes = m_temp.Read("TolvaGames/glintmarsh/highscores.dat");
    // The file holds exactly the text of SaveToText under the cipher, with nothing added around
    // it.
    EXPECT_EQ(Deciphered(bytes, kHighScoreKey), scores->SaveToText());
    // The file must be readable and writable by its owner and closed to everyone else. The mask
    // leaves just the nine ordinary permission bits to compare.
    EXPECT_EQ(fs::status(UserFile("highscores.dat")).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);

    // With the counter back at its start, Ann loads as "Record1" although the file calls her
    // "Record2": the loader numbers records in the order it reads them and ignores the stored
    // names.
    ResetRecordNumbers(); // a new run
    Ref<THighScores> loaded = NewScores();
    loaded->LoadHighScores(false);
    EXPECT_EQ(Kingdom(*loaded), "Ann 500, Bob 300, Cid 300");
    Ref<IRecordTable> kingdom = loaded->GetTables()->GetTable(TVariant("kingdom"));
    EXPECT_EQ(kingdom->GetRecords()->GetRecord(TVariant(0))->GetName(), "Record1");
    EXPECT_EQ(kingdom->GetRecords()->GetRecord(TVariant(0))->GetParams()->GetValue("Level", TVariant("")).ToText(), "3");
    // Loaded records do not count as just added, so nothing would be marked as the player's latest
    // result.
    EXPECT_EQ(kingdom->GetLastAddedIndex(), -1);
}

TEST_F(HighScoreFileTest, LoadingTakesTheStructuresParamsTranslatedAndKeepsTheBest)
{
    // The variable must be set before the document is read, because the loader translates the
    // texts as it takes them in.
    SetVariable("level1", "Marsh One");
    Ref<THighScores> scores = NewScores();
    // The score is 100 + (i / 2) * 10, so each pair ties, from 100 for P0 and P1 up to 150 for P10
    // and P11. With the 999 below, ten places hold the pairs from 150 down to 120 and just one of
    // the two at 110, the older P2.
    std::string records;
    // Twelve records, lowest first, with ties: only the ten best stay, older before newer.
    for (int i = 0; i < 12; ++i)
        records += "<record name=\"x\"><params><param name=\"Score\">" + std::to_string(100 + (i / 2) * 10) +
                   "</param><param name=\"Player\">P" + std::to_string(i) + "</param></params></record>";
    // The table "other" is not in the definition and is skipped, while "KINGDOM" and "score" match
    // without case. In the texts, %level1% becomes the variable's value, %% a single percent sign,
    // and the unknown %gone% nothing.
    LoadText(*scores, "<highscores><recordtables>"
                      "<recordtable name=\"other\"><records><record><params><param name=\"Score\">9</param>"
                      "</params></record></records></recordtable>"
                      "<recordtable name=\"KINGDOM\"><records>"
                      "<record><params><param name=\"score\">999</param><param name=\"Player\">%level1% %%</param>"
                      "<param name=\"Secret\">1</param><param name=\"\">2</param><param name=\"Level\">%gone%</param>"
                      "</params></record>" +
                          records + "</records></recordtable></recordtables></highscores>");
    Ref<IRecordTable> kingdom = scores->GetTables()->GetTable(TVariant("kingdom"));
    // The table takes over the spelling of its name from the document.
    EXPECT_EQ(kingdom->GetName(), "KINGDOM");
    EXPECT_EQ(Kingdom(*scores),
              "Marsh One % 999, P10 150, P11 150, P8 140, P9 140, P6 130, P7 130, P4 120, P5 120, P2 110");
    Ref<IParamCollection> best = kingdom->GetRecords()->GetRecord(TVariant(0))->GetParams();
    // The count is that of the structure: "Secret" and the param with an empty name were not taken
    // in.
    EXPECT_EQ(best->GetCount(), 3);
    // Level is present with an empty value, so the default "?" is not used.
    EXPECT_EQ(best->GetValue("Level", TVariant("?")).ToText(), "");
    EXPECT_EQ(kingdom->GetLastAddedIndex(), -1);
}

// The loader keeps records that AddRecord would refuse. Both unusable scores read as -1, so the
// two go behind the 5 and stay in file order between themselves.
TEST_F(HighScoreFileTest, RecordsWithoutANumericScoreSinkToTheEnd)
{
    Ref<THighScores> scores = NewScores();
    LoadText(*scores,
             "<highscores><recordtables><recordtable name=\"kingdom\"><records>"
             "<record><params><param name=\"Player\">NoScore</param></params></record>"
             "<record><params><param name=\"Score\">abc</param><param name=\"Player\">Text</param></params></record>"
             "<record><params><param name=\"Score\">5</param><param name=\"Player\">Five</param></params></record>"
             "</records></recordtable></recordtables></highscores>");
    EXPECT_EQ(Kingdom(*scores), "Five 5, NoScore , Text abc");
}

// Loading translates %name% and turns %% into %, so saving has to protect the percent signs in
// what a player typed. Otherwise the name "%level1%" would come back as "Marsh One".
TEST_F(HighScoreFileTest, ThePlayersOwnTextsComeBackAsTheyWere)
{
    SetVariable("level1", "Marsh One");
    Ref<THighScores> scores = NewScores();
    ASSERT_TRUE(scores->AddRecord(Params("Score=5\\Player=%level1%\\Level=100%").Get(), "kingdom"));
    ASSERT_TRUE(scores->SaveHighScores());
    Ref<THighScores> loaded = NewScores();
    loaded->LoadHighScores(false);
    EXPECT_EQ(Kingdom(*loaded), "%level1% 5");
    EXPECT_EQ(loaded->GetTables()
                  ->GetTable(TVariant(0))
                  ->GetRecords()
                  ->GetRecord(TVariant(0))
                  ->GetParams()
                  ->GetValue("Level", TVariant(""))
                  .ToText(),
              "100%");
}

TEST_F(HighScoreFileTest, TheProgramFoldersFileServesUntilThePlayerHasOne)
{
    const std::string shipped = "<highscores><recordtables><recordtable name=\"kingdom\"><records><record><params>"
                                "<param name=\"Score\">50</param><param name=\"Player\">Shipped</param>"
                                "</params></record></records></recordtable></recordtables></highscores>";
    // There is no player's file yet, so the first load falls back to this one.
    WriteProgramFile("highscores.dat", Enciphered(shipped, kHighScoreKey));

    Ref<THighScores> first = NewScores();
    first->LoadHighScores(false);
    EXPECT_EQ(Kingdom(*first), "Shipped 50");
    ASSERT_TRUE(first->AddRecord(Params("Score=70\\Player=Ann").Get(), "kingdom"));
    // The save goes to the player's folder and contains the shipped record along with Ann's. From
    // then on the player's file is read in place of the shipped one, not merged with it.
    ASSERT_TRUE(first->SaveHighScores());

    Ref<THighScores> second = NewScores();
    second->LoadHighScores(false);
    EXPECT_EQ(Kingdom(*second), "Ann 70, Shipped 50");
    Ref<THighScores> fromProgram = NewScores();
    // The argument true reads the program folder even though the player has a file. That Ann is
    // absent shows that the save left the shipped file as it was.
    fromProgram->LoadHighScores(true);
    EXPECT_EQ(Kingdom(*fromProgram), "Shipped 50");
}

TEST_F(HighScoreFileTest, ABrokenPlayersFileIsSetAsideAndNeverSavedOver)
{
    WriteProgramFile("highscores.dat", Enciphered("<highscores/>", kHighScoreKey));
    WriteUserFile("highscores.dat", "not a cipher text\r\n");
    test::TLogCapture log;
    Ref<THighScores> scores = NewScores();
    // A record added before the load shows that a failed load leaves the tables as they were.
    ASSERT_TRUE(scores->AddRecord(Params("Score=1\\Player=Before").Get(), "kingdom"));
    scores->LoadHighScores(false);
    EXPECT_EQ(Kingdom(*scores), "Before 1");
    EXPECT_EQ(log.Lines().size(), 1u);
    // The unreadable file is renamed with its bytes unchanged, which frees the name for the save
    // below.
    EXPECT_EQ(m_temp.Read("TolvaGames/glintmarsh/highscores.dat.bad"), "not a cipher text\r\n");
    ASSERT_TRUE(scores->SaveHighScores());
    EXPECT_TRUE(fs::exists(UserFile("highscores.dat")));
    // The save writes a new file under the usual name and leaves the copy set aside untouched.
    EXPECT_EQ(m_temp.Read("TolvaGames/glintmarsh/highscores.dat.bad"), "not a cipher text\r\n");
    // The program folder's copy is read, never set aside.
    EXPECT_TRUE(fs::exists(fs::path(ProgramFolder()) / "highscores.dat"));
}

// Only a player's file is renamed when it is broken. Since saves go to the player's folder, the
// bad file in the program folder does not stand in their way.
TEST_F(HighScoreFileTest, ABrokenProgramFolderFileStaysWhereItIs)
{
    WriteProgramFile("highscores.dat", "garbage\r\n");
    test::TLogCapture log;
    Ref<THighScores> scores = NewScores();
    scores->LoadHighScores(false);
    EXPECT_EQ(Kingdom(*scores), "");
    EXPECT_EQ(m_temp.Read("program/highscores.dat"), "garbage\r\n");
    EXPECT_FALSE(fs::exists(fs::path(ProgramFolder()) / "highscores.dat.bad"));
    EXPECT_TRUE(scores->SaveHighScores());
}

TEST_F(HighScoreFileTest, AFileThatCannotBeReadIsLeftAloneAndTheSaveFails)
{
    // A directory under the file's name makes the path exist while reading it as a file fails,
    // which separates "cannot be read" from "not there".
    fs::create_directories(UserFile("highscores.dat"));
    test::TLogCapture log;
    Ref<THighScores> scores = NewScores();
    scores->LoadHighScores(false);
    ASSERT_TRUE(scores->AddRecord(Params("Score=1\\Player=Ann").Get(), "kingdom"));
    // The load could not tell what is stored there, so the save must refuse for as long as this
    // object lives rather than replace it.
    EXPECT_FALSE(scores->SaveHighScores());
    EXPECT_TRUE(fs::is_directory(UserFile("highscores.dat")));
}

TEST_F(HighScoreFileTest, ADocumentThatFailsHalfWayChangesNothingAndIsKept)
{
    // A table element whose fall-back file does not parse raises while the tables are read.
    WriteProgramFile("broken.xml", "<unclosed");
    // The first table element is sound and would bring in a score of 5; the second one points to
    // the broken file and raises. The reading is thus already under way when it fails.
    const std::string xml = "<highscores><recordtables><recordtable name=\"kingdom\"><records><record><params>"
                            "<param name=\"Score\">5</param></params></record></records></recordtable>"
                            "<recordtable name=\"kingdom\" _outstorage=\"file=%apppath%broken.xml\"/>"
                            "</recordtables></highscores>";
    WriteUserFile("highscores.dat", Enciphered(xml, kHighScoreKey));
    test::TLogCapture log;
    Ref<THighScores> scores = NewScores();
    scores->LoadHighScores(false);
    // The score of 5 from the first element must not stay behind: either the whole document is
    // taken or none of it.
    EXPECT_EQ(Kingdom(*scores), "");
    EXPECT_TRUE(log.Contains("could not be loaded"));
    ASSERT_TRUE(scores->AddRecord(Params("Score=1\\Player=Ann").Get(), "kingdom"));
    // Here the text deciphers and parses, so the file is not set aside but left in place. The save
    // has to fail instead, or the single new record would replace everything the file holds.
    EXPECT_FALSE(scores->SaveHighScores());
    EXPECT_EQ(m_temp.Read("TolvaGames/glintmarsh/highscores.dat"), Enciphered(xml, kHighScoreKey));
}

} // namespace
} // namespace glint
