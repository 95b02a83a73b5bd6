/*
 * Checks the records kept for each level: tables named in a definition, in each table one record
 * per level number, and in each record a free set of params. Setting a record finds or makes the
 * one for that level and merges the new params into it. Saving writes a plain XML file in the
 * player's folder, and loading fills only the tables the definition declares, from that file or
 * else from the program folder.
 */
#include "game/records/level_records.h"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "engine/storage/hier_storage.h"
#include "records_fixture.h"
#include "support/log_capture.h"

namespace glint {
namespace {

namespace fs = std::filesystem;
using test::Params;

constexpr char kBest[] = "\\level_record_table={name=best}";

// The document holds the awkward cases together: a table name in other case, level 3 twice with
// different scores, level 7 without params, and a table that the definition does not know.
const char kFile[] = "<highscores><levelrecordtables><levelrecordtable name=\"BEST\"><levelrecords>"
                     "<levelrecord name=\"3\"><params><param name=\"Score\" value=\"10\"/></params></levelrecord>"
                     "<levelrecord name=\"3\"><params><param name=\"Score\" value=\"99\"/></params></levelrecord>"
                     "<levelrecord name=\"7\"/>"
                     "</levelrecords></levelrecordtable>"
                     "<levelrecordtable name=\"unknown\"><levelrecords><levelrecord name=\"1\"/></levelrecords>"
                     "</levelrecordtable></levelrecordtables></highscores>";

class LevelRecordsTest : public test::RecordsTest {};

// Tables come from the definition alone. With none declared, the tables in the file are skipped
// without an error, and setting a record gives null instead of making a table.
TEST_F(LevelRecordsTest, TheProductsEmptyDefinitionLoadsAndSetsNothing)
{
    WriteUserFile("records.dat", kFile);
    Ref<TLevelRecords> records = Create<TLevelRecords>("");
    records->LoadLevelRecords();
    EXPECT_EQ(records->GetTables()->GetCount(), 0);
    EXPECT_FALSE(records->SetLevelRecord(Params("Score=10").Get(), "best", 3));
}

// The level number, written as text, is the record's name. The second call reaches the same object
// through "BEST" and adds Time to it, leaving the Score of the first call in place.
TEST_F(LevelRecordsTest, SetLevelRecordMakesTheRecordAndAddsToIt)
{
    Ref<TLevelRecords> records = Create<TLevelRecords>(kBest);
    Ref<ILevelRecord> record = records->SetLevelRecord(Params("Score=10").Get(), "best", 3);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->GetName(), "3");
    EXPECT_EQ(record->GetLevelNumber(), 3);
    Ref<ILevelRecord> again = records->SetLevelRecord(Params("Time=5").Get(), "BEST", 3);
    EXPECT_EQ(again, record);
    EXPECT_EQ(record->GetStringParam("Score", "", false), "10");
    EXPECT_EQ(record->GetIntParam("Time", 0, false), 5);
    EXPECT_EQ(records->GetTables()->GetTable(TVariant("best"))->FindLevelRecord(3), record);
    // Looking up a level that has no record gives null and does not make one.
    EXPECT_FALSE(records->GetTables()->GetTable(TVariant("best"))->FindLevelRecord(4));
}

TEST_F(LevelRecordsTest, ParamsReadWithDefaultsAndStoreThemWhenAsked)
{
    Ref<TLevelRecord> record = Create<TLevelRecord>();
    // The last argument says whether a missing param is to be stored with the default. With false
    // the read leaves no trace; with true the default is stored, integers as text, so 0 becomes
    // "0".
    EXPECT_EQ(record->GetIntParam("Stars", 0, false), 0);
    EXPECT_FALSE(record->GetParams()->GetParam(TVariant("Stars")));
    EXPECT_EQ(record->GetIntParam("Stars", 0, true), 0);
    EXPECT_EQ(record->GetParams()->GetValue("Stars", TVariant()), TVariant("0"));
    EXPECT_EQ(record->GetStringParam("Name", "none", true), "none");
    EXPECT_EQ(record->GetParams()->GetValue("Name", TVariant()), TVariant("none"));

    record->SetIntParam("Moves", -12);
    EXPECT_EQ(record->GetParams()->GetValue("Moves", TVariant()), TVariant("-12"));
    record->SetStringParam("Moves", "many");
    // "many" is not a number, so the default 7 is returned. It is not stored despite the true,
    // because the param exists, and the next line still finds the old text.
    EXPECT_EQ(record->GetIntParam("Moves", 7, true), 7);
    EXPECT_EQ(record->GetStringParam("Moves", "", true), "many");

    // The level number is read from the name each time, and a name that is no number gives -1.
    record->SetName("x");
    EXPECT_EQ(record->GetLevelNumber(), -1);
    record->SetName("12");
    EXPECT_EQ(record->GetLevelNumber(), 12);
}

TEST_F(LevelRecordsTest, LoadingFillsTheDeclaredTablesAndRefusesASecondRecordOfALevel)
{
    WriteUserFile("records.dat", kFile);
    Ref<TLevelRecords> records = Create<TLevelRecords>(kBest);
    records->LoadLevelRecords();
    Ref<ILevelRecordTable> best = records->GetTables()->GetTable(TVariant("best"));
    // The table found as "best" takes over the document's spelling of its name.
    EXPECT_EQ(best->GetName(), "BEST");
    ASSERT_TRUE(best->FindLevelRecord(3));
    // The first record of a level wins: the score is 10 and the later 99 is refused, so levels 3
    // and 7 make a count of 2.
    EXPECT_EQ(best->FindLevelRecord(3)->GetIntParam("Score", 0, false), 10);
    EXPECT_TRUE(best->FindLevelRecord(7));
    EXPECT_EQ(dynamic_cast<TLevelRecordTable*>(best.Get())->GetLevelRecords()->GetCount(), 2);
}

TEST_F(LevelRecordsTest, RoundTripThroughThePlainFile)
{
    Ref<TLevelRecords> records = Create<TLevelRecords>(kBest + std::string("\\level_record_table={name=fast}"));
    ASSERT_TRUE(records->SetLevelRecord(Params("Score=10\\Time=5").Get(), "best", 3));
    ASSERT_TRUE(records->SetLevelRecord(Params("Time=2").Get(), "fast", 1));
    ASSERT_TRUE(records->SaveLevelRecords());
    // Unlike the high scores, this file is not enciphered, keeps each value in an attribute and
    // ends with a line break. Two tables with different params show that each keeps its own.
    EXPECT_EQ(m_temp.Read("TolvaGames/glintmarsh/records.dat"),
              "<highscores><levelrecordtables><levelrecordtable name=\"best\"><levelrecords>"
              "<levelrecord name=\"3\"><params><param name=\"Score\" value=\"10\"/><param name=\"Time\" value=\"5\"/>"
              "</params></levelrecord></levelrecords></levelrecordtable><levelrecordtable name=\"fast\"><levelrecords>"
              "<levelrecord name=\"1\"><params><param name=\"Time\" value=\"2\"/></params></levelrecord>"
              "</levelrecords></levelrecordtable></levelrecordtables></highscores>\r\n");

    Ref<TLevelRecords> loaded = Create<TLevelRecords>(kBest + std::string("\\level_record_table={name=fast}"));
    loaded->LoadLevelRecords();
    // Comparing the saved texts checks tables, record names, params and their order in one step.
    EXPECT_EQ(loaded->SaveToText(), records->SaveToText());
}

TEST_F(LevelRecordsTest, TheProgramFoldersFileServesUntilThePlayerHasOne)
{
    WriteProgramFile("records.dat", "<highscores><levelrecordtables><levelrecordtable name=\"best\"><levelrecords>"
                                    "<levelrecord name=\"2\"/></levelrecords></levelrecordtable>"
                                    "</levelrecordtables></highscores>");
    Ref<TLevelRecords> first = Create<TLevelRecords>(kBest);
    first->LoadLevelRecords();
    EXPECT_TRUE(first->GetTables()->GetTable(TVariant("best"))->FindLevelRecord(2));

    // The player's file holds no records but is valid, and that is enough for it to be used. Level
    // 2 is then gone, because the two files are not merged.
    WriteUserFile("records.dat", "<highscores/>");
    Ref<TLevelRecords> second = Create<TLevelRecords>(kBest);
    second->LoadLevelRecords();
    EXPECT_FALSE(second->GetTables()->GetTable(TVariant("best"))->FindLevelRecord(2));
}

TEST_F(LevelRecordsTest, ABrokenFileIsSetAside)
{
    // The elements are left unclosed, so the text does not parse and the file is renamed with
    // ".bad" added.
    WriteUserFile("records.dat", "<highscores><levelrecordtables>");
    test::TLogCapture log;
    Ref<TLevelRecords> records = Create<TLevelRecords>(kBest);
    records->LoadLevelRecords();
    EXPECT_TRUE(fs::exists(UserFile("records.dat.bad")));
    ASSERT_TRUE(records->SetLevelRecord(Params("Score=1").Get(), "best", 1));
    // With the broken file moved out of the way the save may go ahead, since there is nothing left
    // under that name to lose.
    EXPECT_TRUE(records->SaveLevelRecords());
}

} // namespace
} // namespace glint
