// Level records: per-level values (params) in named tables, one record per level number, in
// the plain XML player's file "records.dat", read from the program folder until the player's
// folder holds one. The tables are the definition's; the product declares none.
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

class ILevelRecord : public virtual INamedObject {
public:
    // Stored as decimal text.
    virtual void SetIntParam(std::string_view name, int value) = 0;
    virtual void SetStringParam(std::string_view name, std::string_view text) = 0;
    // The param's text read as an integer (the default when it is not a number); for a missing
    // param the default, stored first when createIfMissing is set.
    virtual int GetIntParam(std::string_view name, int defaultValue, bool createIfMissing) = 0;
    virtual std::string GetStringParam(std::string_view name, std::string_view defaultValue, bool createIfMissing) = 0;
    // The name read as an integer; -1 when it is not a number.
    virtual int GetLevelNumber() = 0;
    virtual Ref<IParamCollection> GetParams() = 0;
};

class ILevelRecordCollection : public virtual ICollection {
public:
    virtual Ref<ILevelRecord> GetLevelRecord(const TVariant& address) = 0;
    // Under the record's name; a second record of the same level is refused.
    virtual void AddLevelRecord(Ref<ILevelRecord> record) = 0;
};

class ILevelRecordTable : public virtual INamedObject {
public:
    virtual Ref<ILevelRecord> FindLevelRecord(int level) = 0;
    // The level's record (made when missing) takes every named param of the params.
    virtual Ref<ILevelRecord> SetLevelRecord(int level, IParamCollection* params) = 0;
};

class ILevelRecordTableCollection : public virtual ICollection {
public:
    virtual Ref<ILevelRecordTable> GetTable(const TVariant& address) = 0;
    virtual void AddTable(Ref<ILevelRecordTable> table) = 0;
};

class ILevelRecords : public virtual TAbstractObject {
public:
    virtual Ref<ILevelRecordTableCollection> GetTables() = 0;
    // Nothing for a table the definition does not declare.
    virtual Ref<ILevelRecord> SetLevelRecord(IParamCollection* params, std::string_view tableName, int level) = 0;
    // A file that does not load leaves the records as they were.
    virtual void LoadLevelRecords() = 0;
    // False (said once) when the file could not be written, or when the player's file could not
    // be read in this run and is kept as it was.
    [[nodiscard]] virtual bool SaveLevelRecords() = 0;
};

class TLevelRecord : public TPersistObject, public virtual ILevelRecord {
public:
    void Init() override;

    void SetIntParam(std::string_view name, int value) override;
    void SetStringParam(std::string_view name, std::string_view text) override;
    int GetIntParam(std::string_view name, int defaultValue, bool createIfMissing) override;
    std::string GetStringParam(std::string_view name, std::string_view defaultValue, bool createIfMissing) override;
    int GetLevelNumber() override;
    Ref<IParamCollection> GetParams() override { return m_params; }

    void LoadFromStorage(IHierStorage* element) override;
    void SaveToStorage(IHierStorage* element) override;

private:
    Ref<IParamCollection> m_params;
};

class TLevelRecordCollection : public TStaticCreationPersistItemCollection, public virtual ILevelRecordCollection {
public:
    void Init() override;

    Ref<ILevelRecord> GetLevelRecord(const TVariant& address) override { return Items().GetAs<ILevelRecord>(address); }
    void AddLevelRecord(Ref<ILevelRecord> record) override;

protected:
    // A record file's element is data: its "_outstorage" and "template" are not followed.
    void LoadItem(IHierStorage* element) override;
};

class TLevelRecordTable : public TPersistObject, public virtual ILevelRecordTable {
public:
    void Init() override;
    // "name".
    void SetInitParam(const std::string& name, const std::string& value) override;

    Ref<ILevelRecordCollection> GetLevelRecords() { return m_records; }
    Ref<ILevelRecord> FindLevelRecord(int level) override;
    Ref<ILevelRecord> SetLevelRecord(int level, IParamCollection* params) override;

    // What a "levelrecordtable" element holds, read without changing the table.
    struct TLoaded {
        std::string name;
        Ref<TLevelRecordCollection> records;
    };
    static TLoaded ReadElement(IHierStorage* element);
    // Takes the name and appends the records; one of a level the table holds is refused.
    void ApplyLoaded(const TLoaded& loaded);

    void LoadFromStorage(IHierStorage* element) override { ApplyLoaded(ReadElement(element)); }
    void SaveToStorage(IHierStorage* element) override;

private:
    Ref<TLevelRecordCollection> m_records;
};

class TLevelRecordTableCollection : public TPersistCollection, public virtual ILevelRecordTableCollection {
public:
    void Init() override;

    Ref<ILevelRecordTable> GetTable(const TVariant& address) override
    {
        return Items().GetAs<ILevelRecordTable>(address);
    }
    void AddTable(Ref<ILevelRecordTable> table) override;

    bool SaveItem(TAbstractObject* item, IHierStorage* element) override;
};

class TLevelRecords : public TPersistObject, public virtual ILevelRecords {
public:
    void Init() override;
    // "level_record_table" = a table's init string: one table each.
    void SetInitParam(const std::string& name, const std::string& value) override;

    Ref<ILevelRecordTableCollection> GetTables() override { return m_tables; }
    Ref<ILevelRecord> SetLevelRecord(IParamCollection* params, std::string_view tableName, int level) override;
    void LoadLevelRecords() override { m_file.Load(TFileSource::PlayersElseProgramFolder); }
    [[nodiscard]] bool SaveLevelRecords() override { return m_file.Save(); }

    // Loads every "levelrecordtable" of the first "levelrecordtables" child into the table of
    // its name; false (said once) when the document could not be walked, and then nothing has
    // changed.
    [[nodiscard]] bool LoadFromDocument(IHierStorage* root) { return m_file.LoadDocument(root); }
    // The XML text of the player's file.
    std::string SaveToText() const { return m_file.ToText(); }

    void LoadFromStorage(IHierStorage* element) override;
    void SaveToStorage(IHierStorage* element) override;

private:
    TLevelRecordTable* Table(std::string_view name);

    Ref<TLevelRecordTableCollection> m_tables;
    TPlayersFile m_file{kLevelRecordFile, "", "highscores",
                        [this](IHierStorage* element) { LoadFromStorage(element); },
                        [this](IHierStorage* element) { SaveToStorage(element); }};
};

} // namespace glint
