// The masked widget: its child shows only where a mask picture (an image resource) is opaque,
// the two aligned at their top-left corners.
#pragma once

#include <string>
#include <string_view>

#include "widgets/transform/transform_widget.h"

namespace glint {

class TMaskedSurfaceWidget : public TTransformWidget {
public:
    static constexpr std::string_view kTypeKey = "masked_widget";

    static const TWidgetProperties& ClassProperties();
    const TWidgetProperties& GetPropertyTable() const override { return ClassProperties(); }

    // The child's size; 0 without a child.
    int32_t GetWidth() override;
    int32_t GetHeight() override;

    const std::string& GetResourceName() const { return m_resourceName; }
    void SetResourceName(std::string name);

protected:
    // Without an engine, a resource of that name or a picture in it, the cache stays empty.
    void Render(ISurface& cache) override;

private:
    std::string m_resourceName;
    bool m_missingLogged = false;
};

} // namespace glint
