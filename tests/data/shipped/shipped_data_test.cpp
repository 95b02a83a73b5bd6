// The program folder the build assembles, loaded as the program loads it: the enciphered game
// description starts the engine, and every shipped resource list loads all of its resources.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/resource.h"
#include "engine/services/product.h"
#include "engine/storage/data_path.h"
#include "engine/storage/file_system.h"
#include "engine/storage/hier_storage.h"
#include "engine/surface/surface.h"
#include "platform/audio/mixer.h"
#include "platform/sdl/sdl_audio.h"
#include "support/engine_harness.h"

namespace glint {
namespace {

// Checks the assembled program folder against the source tree: the plain XML lists under the
// source data folder say what must exist, and an engine rooted in the program folder must deliver
// it. ShippedResources turns each list entry into a ListedResource whose list path points at the
// shipped copy, not at the source file just read. The fixture creates the engine over the real
// mixer; the test then initializes it, loads the lists and looks up each name, choosing its checks
// by the interface the resource answers.
struct ListedResource {
    std::string list; // data path of the list in the program folder
    std::string name;
    std::string type;
    std::string format;
};

// The resources every shipped list names, read from the plain sources.
std::vector<ListedResource> ShippedResources()
{
    std::vector<ListedResource> listed;
    for (const char* folder : {"fonts", "sounds", "music", "images"}) {
        const std::filesystem::path sources = std::filesystem::path(GLINT_SOURCE_DIR) / "data" / folder;
        for (const auto& entry : std::filesystem::directory_iterator(sources)) {
            if (entry.path().extension() != ".xml") continue;
            Ref<IHierStorage> root = LoadStorageFile(ToDataPath(entry.path().string()));
            if (!root) {
                ADD_FAILURE() << entry.path() << " does not parse";
                continue;
            }
            Ref<IHierStorage> content = root->FindChild("content");
            // Only direct children of content are taken, so members nested inside a group resource
            // are not listed on their own. A list without content adds nothing.
            for (int i = 0; content && i < content->GetChildCount("resource"); ++i) {
                Ref<IHierStorage> resource = content->GetChild("resource", i);
                listed.push_back({std::string("data\\") + folder + "\\" + entry.path().filename().string(),
                                  resource->GetAttribute("name", TVariant("")).ToText(),
                                  resource->GetAttribute("type", TVariant("")).ToText(),
                                  resource->GetAttribute("format", TVariant("")).ToText()});
            }
        }
    }
    return listed;
}

class ShippedDataTest : public test::EngineTest {
protected:
    ShippedDataTest() : EngineTest(GLINT_GAME_DIR)
    {
        // The real mixer, without an output: a sound that does not decode gets no handle.
        SetAudioDeviceFactory([] { return std::make_unique<TMixer>(nullptr, &DecodeWavWithSdl); });
        m_engine = Create<TEngine>();
    }
};

TEST_F(ShippedDataTest, TheGameDescriptionStartsTheEngineAndEveryResourceLoads)
{
    ASSERT_TRUE(m_engine->Initialize(kGameDescriptionFile));
    const std::vector<ListedResource> listed = ShippedResources();
    ASSERT_FALSE(listed.empty());
    // There is one entry per resource, so a list that names three resources is loaded three times
    // under the same tag. The log check at the end therefore also requires that loading a list
    // again reports no failure.
    for (const ListedResource& r : listed) m_engine->LoadResourcesFromFile(r.list, "shipped", false);

    int fonts = 0;
    int sounds = 0;
    int musics = 0;
    int images = 0;
    for (const ListedResource& r : listed) {
        Ref<IResource> resource = m_engine->GetResource(r.name);
        ASSERT_TRUE(resource) << r.name << " from " << r.list;
        // The kind comes from the interface the object answers, not from the type text in the
        // list, which serves only the failure message.
        if (auto font = Query<IFontResource>(resource)) {
            ++fonts;
            EXPECT_TRUE(font->GetSurface()) << r.name;
            EXPECT_GT(font->GetLineHeight(), 0) << r.name;
            EXPECT_TRUE(font->GetSymbol(u"A")) << r.name;
            EXPECT_TRUE(font->GetSymbol(u"\u0416")) << r.name; // Cyrillic too
        } else if (auto sound = Query<ISoundResource>(resource)) {
            ++sounds;
            // A member is selected before the handle is read, because a group resource answers the
            // same interface through the member it has drawn.
            sound->SelectMember();
            EXPECT_NE(sound->GetSample(), kNoAudioHandle) << r.name;
        } else if (auto music = Query<IMusicResource>(resource)) {
            ++musics;
            music->SelectMember();
            EXPECT_NE(music->GetHandle(), kNoAudioHandle) << r.name;
        } else if (auto image = Query<IImageResource>(resource)) {
            ++images;
            Ref<ISurface> surface = image->GetSurface();
            // A missing surface ends the test here, since the alpha check below dereferences it.
            ASSERT_TRUE(surface) << r.name;
            EXPECT_GT(image->GetWidth(), 0) << r.name;
            EXPECT_GT(image->GetHeight(), 0) << r.name;
            // Pictures with transparency are PNGs with a full alpha channel; JPEGs are opaque.
            EXPECT_EQ(surface->GetHasAlpha(), r.format == "png") << r.name;
        } else {
            ADD_FAILURE() << r.name << " is of no kind this test knows: " << r.type;
        }
    }
    // Without these minimums, a folder whose lists had all disappeared would go unnoticed, because
    // the loop checks only what was listed.
    EXPECT_GE(fonts, 1);
    EXPECT_GE(sounds, 1);
    EXPECT_GE(musics, 1);
    EXPECT_GE(images, 1);
    EXPECT_FALSE(m_log.Contains("[resources]")) << "a resource logged a failure";
}

} // namespace
} // namespace glint
