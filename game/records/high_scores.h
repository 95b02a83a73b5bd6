// High-score tables: named tables of records (small param sets; Score, Player and Level in the
// product), the rules that decide whether and where a record enters a table, and the
// enciphered player's file "highscores.dat", read from the program folder until the player's
// folder holds one.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/foundation/collection.h"
#include "engine/foundation/named.h"
#include "engine/foundation/param_iface.h"
#include "engine/services/persist.h"
#include "engine/services/product.h"
#include "game/records/players_file.h"

namespace glint {

class IRecord : public virtual INamedObject {
public:
    virtual Ref<IParamCollection> GetParams() = 0;
    // "Score" read as an integer; -1 without that param or when it is not a number.
    virtual int GetScore() = 0;
};

class IRecordCollection : public virtual ICollection {
public:
    virtual Ref<IRecord> GetRecord(const TVariant& address) = 0;
    // Under the record's name; a name already present is refused.
    virtual void AppendRecord(Ref<IRecord> record) = 0;
    virtual void MoveRecord(IRecord* record, int position) = 0;
};

class IRecordTable : public virtual INamedObject {
public:
    // Highest score first.
    virtual Ref<IRecordCollection> GetRecords() = 0;
    // Position of the record added last; -1 for none.
    virtual int GetLastAddedIndex() = 0;
    virtual void ResetLastAdded() = 0;
    virtual bool IsHighScore(int score) = 0;
    // The new record, or nothing when the params hold no qualifying "Score". Only the params
    // the table's record structure names are taken.
    virtual Ref<IRecord> AddRecord(IParamCollection* params) = 0;
    // As AddRecord, and nothing when the params' "Player" already has a record of their own.
    virtual Ref<IRecord> AddRecordIfPlayerFree(IParamCollection* params) = 0;
    // The player's own record takes the params (even with a lower score) or a new record is
    // added. False when the score does not qualify, the params hold no numeric "Score", or the
    // player's record kept its place.
    [[nodiscard]] virtual bool SubmitRecord(IParamCollection* params) = 0;
    virtual void Clear() = 0;
};

class IRecordTableCollection : public virtual ICollection {
public:
    virtual Ref<IRecordTable> GetTable(const TVariant& address) = 0;
    // Under the table's name; a name already present is refused.
    virtual void AddTable(Ref<IRecordTable> table) = 0;
};

class IHighScores : public virtual TAbstractObject {
public:
    virtual Ref<IRecordTableCollection> GetTables() = 0;
    // The named table's operations; false or nothing for a table that does not exist.
    virtual bool IsHighScore(int score, std::string_view tableName) = 0;
    virtual Ref<IRecord> AddRecord(IParamCollection* params, std::string_view tableName) = 0;
    virtual Ref<IRecord> AddRecordIfPlayerFree(IParamCollection* params, std::string_view tableName) = 0;
    [[nodiscard]] virtual bool SubmitRecord(IParamCollection* params, std::string_view tableName) = 0;
    virtual void ClearAll() = 0;
    virtual void ResetLastAdded() = 0;
    // The player's "highscores.dat", or the program folder's while the player has none (always
    // the program folder's with fromProgramFolder). A file that does not load leaves the tables
    // as they were.
    virtual void LoadHighScores(bool fromProgramFolder) = 0;
    // False (said once) when the file could not be written, or when the player's file could not
    // be read in this run and is kept as it was.
    [[nodiscard]] virtual bool SaveHighScores() = 0;
};

// One record: the params its table's record structure names, in that order, under a name of
// its own ("Record1", "Record2" ... in the order records are made in a run).
class TRecord : public TPersistObject, public virtual IRecord {
public:
    void Init() override;
    // "param" = the name of an (empty) param of the record.
    void SetInitParam(const std::string& name, const std::string& value) override;
    // The generated name stays.
    void SetName(const std::string&) override {}

    Ref<IParamCollection> GetParams() override { return m_params; }
    int GetScore() override;

    // Each "param" child of the first "params" child whose name the record holds gives it its
    // text, translated.
    void LoadFromStorage(IHierStorage* element) override;
    void SaveToStorage(IHierStorage* element) override;

private:
    Ref<IParamCollection> m_params;
};

class TRecordCollection : public TCollection, public virtual IRecordCollection {
public:
    Ref<IRecord> GetRecord(const TVariant& address) override { return Items().GetAs<IRecord>(address); }
    void AppendRecord(Ref<IRecord> record) override;
    void MoveRecord(IRecord* record, int position) override;
};

class TRecordTable : public TPersistObject, public virtual IRecordTable {
public:
    void Init() override;
    // "name", "max_records" (10 when not a number) and "record_structure" (the init string of
    // every record of the table).
    void SetInitParam(const std::string& name, const std::string& value) override;

    Ref<IRecordCollection> GetRecords() override { return m_records; }
    int GetLastAddedIndex() override { return m_lastAdded; }
    void ResetLastAdded() override { m_lastAdded = -1; }
    bool IsHighScore(int score) override;
    Ref<IRecord> AddRecord(IParamCollection* params) override;
    Ref<IRecord> AddRecordIfPlayerFree(IParamCollection* params) override;
    [[nodiscard]] bool SubmitRecord(IParamCollection* params) override;
    void Clear() override;

    int GetMaxRecords() const { return m_maxRecords; }
    // True unless a record of the player's own (not "Const") is in the table.
    bool IsPlayerFree(std::string_view player);

    // What a "recordtable" element holds, read without changing the table.
    struct TLoaded {
        std::string name;
        std::vector<Ref<TRecord>> records;
    };
    TLoaded ReadElement(IHierStorage* element);
    // Takes the name, inserts the records one by one, and leaves no record marked added.
    void ApplyLoaded(TLoaded loaded);

    void LoadFromStorage(IHierStorage* element) override { ApplyLoaded(ReadElement(element)); }
    void SaveToStorage(IHierStorage* element) override;

private:
    Ref<TRecord> NewRecord() const;
    // Appends, sorts, marks the record added and trims the table to its size.
    void InsertRecord(const Ref<TRecord>& record);
    // Highest score first; false when nothing had to move.
    bool SortRecords();
    Ref<IRecord> Add(IParamCollection* params, bool onlyForAFreePlayer);

    Ref<TRecordCollection> m_records;
    std::string m_recordStructure;
    int m_maxRecords = 0;
    int m_lastAdded = -1;
};

class TRecordTableCollection : public TCollection, public virtual IRecordTableCollection {
public:
    Ref<IRecordTable> GetTable(const TVariant& address) override { return Items().GetAs<IRecordTable>(address); }
    void AddTable(Ref<IRecordTable> table) override;
};

class THighScores : public TPersistObject, public virtual IHighScores {
public:
    void Init() override;
    // "record_table" = a table's init string: one table each.
    void SetInitParam(const std::string& name, const std::string& value) override;

    Ref<IRecordTableCollection> GetTables() override { return m_tables; }
    bool IsHighScore(int score, std::string_view tableName) override;
    Ref<IRecord> AddRecord(IParamCollection* params, std::string_view tableName) override;
    Ref<IRecord> AddRecordIfPlayerFree(IParamCollection* params, std::string_view tableName) override;
    [[nodiscard]] bool SubmitRecord(IParamCollection* params, std::string_view tableName) override;
    void ClearAll() override;
    void ResetLastAdded() override;
    void LoadHighScores(bool fromProgramFolder) override;
    [[nodiscard]] bool SaveHighScores() override { return m_file.Save(); }

    // Loads every "recordtable" of the first "recordtables" child into the table of its name;
    // false (said once) when the document could not be walked, and then nothing has changed.
    [[nodiscard]] bool LoadFromDocument(IHierStorage* root) { return m_file.LoadDocument(root); }
    // The XML text of the player's file.
    std::string SaveToText() const { return m_file.ToText(); }

    void LoadFromStorage(IHierStorage* element) override;
    void SaveToStorage(IHierStorage* element) override;

private:
    TRecordTable* Table(std::string_view name);

    Ref<TRecordTableCollection> m_tables;
    TPlayersFile m_file{kHighScoreFile, kHighScoreKey, "highscores",
                        [this](IHierStorage* element) { LoadFromStorage(element); },
                        [this](IHierStorage* element) { SaveToStorage(element); }};
};

// The number the next record's name carries, counted over the whole run from 1; the reset
// (the game records' start-up step) starts a new run's count.
int NextRecordNumber();
void ResetRecordNumbers();

} // namespace glint
