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

    // Hands both stages and the link to the driver without waiting for them: a browser
    // compiles in its GPU process, a desktop driver may on its own threads, while the game
    // goes on. `defines` are prepended after the version line ("#define CAUSTICS\n"); each
    // prelude goes before its stage's own source, after the defines (shared functions).
    void start(const std::string& name, const char* vertex, const char* fragment,
               const std::string& defines = {}, const char* vertex_prelude = "",
               const char* fragment_prelude = "");
    // Waits for the program started last (starting again drops one not yet finished) and
    // keeps it; false (logged with the compiler's message) when a stage or the link failed,
    // or nothing was started. Call before use() or uniform().
    bool finish();
    void use() const { glUseProgram(m_id); }
    GLint uniform(const char* name);  // -1 when the program has no such uniform
    GLuint id() const { return m_id; }

private:
    void drop_pending();

    GLuint m_id = 0;
    std::unordered_map<std::string, GLint> m_uniforms;
    // Started, not yet finished: 0 when none.
    GLuint m_pending = 0, m_pending_vertex = 0, m_pending_fragment = 0;
    std::string m_pending_name;
};

}  // namespace fintide
