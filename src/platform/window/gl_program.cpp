#include "platform/window/gl_program.h"

#include <utility>

#include "platform/core/log.h"

namespace fintide {

namespace {

GLuint start_stage(GLenum stage, const std::string& source) {
    GLuint shader = glCreateShader(stage);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    return shader;
}

// True when the stage compiled; otherwise logs the compiler's message.
bool stage_compiled(const std::string& program, GLenum stage, GLuint shader) {
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char message[2048] = {};
        glGetShaderInfoLog(shader, sizeof message, nullptr, message);
        log::error("shader {} ({}): {}", program, stage == GL_VERTEX_SHADER ? "vertex" : "fragment",
                   message);
    }
    return ok != 0;
}

}  // namespace

GlProgram::~GlProgram() {
    drop_pending();
    if (m_id) {
        glDeleteProgram(m_id);
    }
}

void GlProgram::drop_pending() {
    // Deleting the name 0 does nothing.
    glDeleteShader(std::exchange(m_pending_vertex, 0));
    glDeleteShader(std::exchange(m_pending_fragment, 0));
    glDeleteProgram(std::exchange(m_pending, 0));
}

void GlProgram::start(const std::string& name, const char* vertex, const char* fragment,
                      const std::string& defines, const char* vertex_prelude,
                      const char* fragment_prelude) {
    drop_pending();
    const std::string head = kGlslHeader + defines;
    m_pending_name = name;
    m_pending_vertex = start_stage(GL_VERTEX_SHADER, head + vertex_prelude + vertex);
    m_pending_fragment = start_stage(GL_FRAGMENT_SHADER, head + fragment_prelude + fragment);
    m_pending = glCreateProgram();
    glAttachShader(m_pending, m_pending_vertex);
    glAttachShader(m_pending, m_pending_fragment);
    glLinkProgram(m_pending);
}

bool GlProgram::finish() {
    if (!m_pending) {
        return m_id != 0;
    }
    const GLuint id = std::exchange(m_pending, 0);
    const GLuint vs = std::exchange(m_pending_vertex, 0);
    const GLuint fs = std::exchange(m_pending_fragment, 0);
    // The link's status is the one question asked when all is well: each query waits for the
    // compiler, and the stages are asked only to say which one failed.
    GLint linked = 0;
    glGetProgramiv(id, GL_LINK_STATUS, &linked);
    bool ok = linked != 0;
    if (!ok) {
        // Both stages are asked, so that each one's message is logged.
        const bool vertex_ok = stage_compiled(m_pending_name, GL_VERTEX_SHADER, vs);
        const bool fragment_ok = stage_compiled(m_pending_name, GL_FRAGMENT_SHADER, fs);
        if (vertex_ok && fragment_ok) {
            char message[2048] = {};
            glGetProgramInfoLog(id, sizeof message, nullptr, message);
            log::error("shader {} (link): {}", m_pending_name, message);
        }
    }
    glDeleteShader(vs);
    glDeleteShader(fs);
    if (!ok) {
        glDeleteProgram(id);
        return false;
    }
    if (m_id) {
        glDeleteProgram(m_id);
    }
    m_id = id;
    m_uniforms.clear();
    return true;
}

GLint GlProgram::uniform(const char* name) {
    auto it = m_uniforms.find(name);
    if (it == m_uniforms.end()) {
        // A missing name's -1 is cached too.
        it = m_uniforms.emplace(name, glGetUniformLocation(m_id, name)).first;
    }
    return it->second;
}

}  // namespace fintide
