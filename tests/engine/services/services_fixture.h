// A fresh user data folder (through XDG_DATA_HOME) and fresh services for each test.
#pragma once

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "engine/services/services_module.h"
#include "engine/storage/data_path.h"
#include "support/temp_dir.h"

namespace glint::test {

class ServicesTest : public ::testing::Test {
protected:
    ServicesTest()
    {
        const char* old = std::getenv("XDG_DATA_HOME");
        m_oldXdg = old ? old : "";
        m_hadXdg = old != nullptr;
        setenv("XDG_DATA_HOME", m_temp.Path().c_str(), 1);
        StartServices();
    }
    ~ServicesTest() override
    {
        EndServices();
        if (m_hadXdg) setenv("XDG_DATA_HOME", m_oldXdg.c_str(), 1);
        else unsetenv("XDG_DATA_HOME");
    }
    // The user data folder as a native path with a trailing "/".
    std::string UserFolder() const { return m_temp.Path().string() + "/TolvaGames/glintmarsh/"; }

    TempDir m_temp;

private:
    std::string m_oldXdg;
    bool m_hadXdg = false;
};

} // namespace glint::test
