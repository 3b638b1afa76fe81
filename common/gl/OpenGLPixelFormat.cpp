#include <saverkit/OpenGLView.h>

namespace saverkit {

// Attributes that carry a value in the entry after them.
static bool takesValue(std::uint32_t attribute)
{
    return attribute == OpenGLPFAColorSize;
}

OpenGLPixelFormat::OpenGLPixelFormat(const std::uint32_t* zeroTerminatedAttributes)
{
    for (const std::uint32_t* a = zeroTerminatedAttributes; a && *a != 0; ++a) {
        attributes_.push_back(*a);
        if (takesValue(*a))
            attributes_.push_back(*++a);  // the value may itself be 0
    }
}

// Position of the attribute in the list, skipping values; -1 when absent.
static long indexOf(const std::vector<std::uint32_t>& attributes, std::uint32_t attribute)
{
    for (std::size_t i = 0; i < attributes.size(); i += takesValue(attributes[i]) ? 2 : 1) {
        if (attributes[i] == attribute)
            return static_cast<long>(i);
    }
    return -1;
}

bool OpenGLPixelFormat::hasAttribute(OpenGLPixelFormatAttribute attribute) const
{
    return indexOf(attributes_, attribute) >= 0;
}

int OpenGLPixelFormat::colorSize() const
{
    long i = indexOf(attributes_, OpenGLPFAColorSize);
    return i >= 0 ? static_cast<int>(attributes_[i + 1]) : 0;
}

}  // namespace saverkit
