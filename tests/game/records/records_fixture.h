// A fresh user folder and program folder for each records test, record names counted from 1,
// and the params the tests hand to the tables.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "engine/foundation/param_iface.h"
#include "engine/services/params.h"
#include "engine/storage/app_path.h"
#include "engine/storage/cipher.h"
#include "engine/services/services_fixture.h"
#include "game/records/high_scores.h"

namespace glint::test {

class RecordsTest : public ServicesTest {
protected:
    RecordsTest()
    {
        std::filesystem::create_directories(UserFolder());
        SetAppPath(ProgramFolder());
        ResetRecordNumbers();
    }
    ~RecordsTest() override { SetAppPath(""); }

    std::string ProgramFolder() const { return (m_temp.Path() / "program").string() + "/"; }
    std::filesystem::path UserFile(const std::string& name) const { return std::filesystem::path(UserFolder()) / name; }

    // The file as the game writes it: the text enciphered into its hexadecimal form.
    static std::string Enciphered(std::string_view xml, std::string_view key)
    {
        return TCipher_Xtea(key).Code(xml, TCipher::kEncipher, TCipher::kHexFormat) + "\r\n";
    }
    static std::string Deciphered(std::string_view bytes, std::string_view key)
    {
        return TCipher_Xtea(key).Code(bytes, TCipher::kDecipher, TCipher::kHexFormat);
    }
    void WriteUserFile(const std::string& name, const std::string& bytes) const
    {
        m_temp.Write("TolvaGames/glintmarsh/" + name, bytes);
    }
    void WriteProgramFile(const std::string& name, const std::string& bytes) const
    {
        m_temp.Write("program/" + name, bytes);
    }
};

// Params from an init string: "Score=500\Player=Ann" (values are texts, as after loading).
inline Ref<IParamCollection> Params(std::string_view init) { return Create<TParamCollection>(init); }

} // namespace glint::test
