#pragma once

#include <string>
#include <unordered_map>

#include "platform/window/gl_api.h"

namespace fintide {

// A linked program (GLSL 330 core on the desktop, 300 es in the browser) with its uniform locations
// looked up once by name.
class GlProgram {
public:
    GlProgram() = default;
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    // `defines` are prepended after the version line ("#define CAUSTICS\n"). False (logged
    // with the compiler's message) when either stage fails.
    // Each prelude goes before its stage's own source, after the defines (shared functions).
    bool build(const char* name, const char* vertex, const char* fragment,
               const std::string& defines = {}, const char* vertex_prelude = "",
               const char* fragment_prelude = "");
    void use() const { glUseProgram(m_id); }
    GLint uniform(const char* name);  // -1 when the program has no such uniform
    GLuint id() const { return m_id; }

private:
    GLuint m_id = 0;
    std::unordered_map<std::string, GLint> m_uniforms;
};

}  // namespace fintide
