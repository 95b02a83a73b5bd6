// Module music (MO3, MOD, XM, IT, S3M and the other formats libopenmpt reads), parsed at load
// time and rendered on demand at the output rate, looping for ever.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string>

namespace glint {

class TModuleMusic {
public:
    ~TModuleMusic();
    TModuleMusic(const TModuleMusic&) = delete;
    TModuleMusic& operator=(const TModuleMusic&) = delete;

    // Nothing when the data is no module libopenmpt can play (the reason goes to error).
    static std::unique_ptr<TModuleMusic> Load(std::span<const std::byte> file, std::string& error);

    // Renders up to frames stereo frames (interleaved floats) and answers how many it wrote;
    // fewer only when the module cannot go on.
    std::size_t Render(float* stereo, std::size_t frames) noexcept;
    // Back to the first row of the first order.
    void Restart() noexcept;

private:
    struct Impl;
    explicit TModuleMusic(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

} // namespace glint
