#include <saverkit/Bundle.h>

namespace saverkit {

// Path strings the way the modules' platform treats them: trailing slashes do not count, the
// root stays "/", and a name's extension is what follows its last dot (not a leading one).
namespace {
std::string withoutTrailingSlashes(const std::string& path)
{
    std::string p = path;
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    return p;
}

// Position of the extension's dot in the last component, or npos.
std::size_t extensionDot(const std::string& p)
{
    const std::size_t slash = p.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = p.rfind('.');
    if (dot == std::string::npos || dot <= nameStart || dot + 1 == p.size())
        return std::string::npos;
    return dot;
}
}  // namespace

namespace PathString {
std::string deletingLastPathComponent(const std::string& path)
{
    const std::string p = withoutTrailingSlashes(path);
    const std::size_t slash = p.rfind('/');
    if (slash == std::string::npos)
        return "";
    if (slash == 0)
        return "/";
    return withoutTrailingSlashes(p.substr(0, slash));
}

std::string appendingPathComponent(const std::string& path, const std::string& component)
{
    if (path.empty())
        return component;
    std::string p = withoutTrailingSlashes(path);
    std::size_t start = 0;
    while (start < component.size() && component[start] == '/')
        ++start;
    if (p != "/")
        p += '/';
    return withoutTrailingSlashes(p + component.substr(start));
}

std::string lastPathComponent(const std::string& path)
{
    const std::string p = withoutTrailingSlashes(path);
    if (p == "/")
        return p;
    const std::size_t slash = p.rfind('/');
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

std::string pathExtension(const std::string& path)
{
    const std::string p = withoutTrailingSlashes(path);
    const std::size_t dot = extensionDot(p);
    return dot == std::string::npos ? "" : p.substr(dot + 1);
}

std::string deletingPathExtension(const std::string& path)
{
    const std::string p = withoutTrailingSlashes(path);
    const std::size_t dot = extensionDot(p);
    return dot == std::string::npos ? p : p.substr(0, dot);
}
}  // namespace PathString

}  // namespace saverkit
