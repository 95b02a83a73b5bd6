// A fresh user data folder (through XDG_DATA_HOME) and fresh services for each test, and a
// guard for tests of code that must not wait on a FIFO.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>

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

    TTempDir m_temp;

private:
    std::string m_oldXdg;
    bool m_hadXdg = false;
};

// Wakes code that wrongly waits in open on a FIFO (by opening the FIFO's other ends) once two
// seconds have passed, so that such a fault fails the test instead of hanging it.
class FifoRescuer {
public:
    explicit FifoRescuer(std::filesystem::path fifo)
        : m_thread([this, fifo = std::move(fifo)] {
              for (int i = 0; i < 200 && !m_done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
              if (m_done) return;
              for (int flags : {O_WRONLY | O_NONBLOCK, O_RDONLY | O_NONBLOCK}) {
                  const int fd = ::open(fifo.c_str(), flags);
                  if (fd >= 0) ::close(fd);
              }
          })
    {
    }
    ~FifoRescuer()
    {
        m_done = true;
        m_thread.join();
    }
    FifoRescuer(const FifoRescuer&) = delete;
    FifoRescuer& operator=(const FifoRescuer&) = delete;

private:
    std::atomic<bool> m_done{false};
    std::thread m_thread;
};

} // namespace glint::test
