// Prints the XML text of the storage that a storage spec names (the first argument), so that
// the cipher tool's output can be checked against what the program itself reads.
// Exit status 1 when the storage spec names no readable XML.
#include <cstdio>
#include <exception>

#include "engine/storage/hier_storage.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: storage_spec_reader SPEC\n");
        return 2;
    }
    try {
        const glint::Ref<glint::IHierStorage> storage = glint::OpenStorageSpec(argv[1]);
        const auto root = glint::Query<glint::IHierStorageRoot>(storage);
        if (!storage || !storage->GetNode() || !root) return 1;
        const std::string text = root->SaveToText();
        std::fwrite(text.data(), 1, text.size(), stdout);
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}
