#include "platform/window/gl_program.h"

#include "platform/core/log.h"

namespace fintide {

namespace {

GLuint compile(const char* program, GLenum stage, const std::string& source) {
    GLuint shader = glCreateShader(stage);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char message[2048] = {};
        glGetShaderInfoLog(shader, sizeof message, nullptr, message);
        log::error("shader {} ({}): {}", program, stage == GL_VERTEX_SHADER ? "vertex" : "fragment",
                   message);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

GlProgram::~GlProgram() {
    if (m_id) {
        glDeleteProgram(m_id);
    }
}

bool GlProgram::build(const char* name, const char* vertex, const char* fragment,
                      const std::string& defines, const char* vertex_prelude,
                      const char* fragment_prelude) {
    const std::string head = kGlslHeader + defines;
    GLuint vs = compile(name, GL_VERTEX_SHADER, head + vertex_prelude + vertex);
    GLuint fs = compile(name, GL_FRAGMENT_SHADER, head + fragment_prelude + fragment);
    if (!vs || !fs) {
        glDeleteShader(vs);
        glDeleteShader(fs);
        return false;
    }
    GLuint id = glCreateProgram();
    glAttachShader(id, vs);
    glAttachShader(id, fs);
    glLinkProgram(id);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(id, GL_LINK_STATUS, &ok);
    if (!ok) {
        char message[2048] = {};
        glGetProgramInfoLog(id, sizeof message, nullptr, message);
        log::error("shader {} (link): {}", name, message);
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
        it = m_uniforms.emplace(name, glGetUniformLocation(m_id, name)).first;
    }
    return it->second;
}

}  // namespace fintide
