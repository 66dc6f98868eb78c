/*
 * Builds a GL program from a shader's snippets and finds the uniforms to fill before a draw. The
 * constructor turns keywords into macros, `Link` wraps the snippets in the shared heads and mains,
 * and `LinkStages` compiles and links the two texts. If that fails, a plain magenta program takes
 * its place, and `FindUniforms` then reads the locations of whichever program was kept. Compiler
 * and linker messages gather in one `problems` string on the way.
 */
#include "engine/render/gl_program.h"

#include "core/engine_log.h"

namespace Brask::Engine {
namespace {

// What both stages of every shader can use.
constexpr const char* CommonSource = R"(
precision highp float;
uniform mat4 u_worldToClip;
uniform vec3 u_cameraPosition;
uniform float u_time;

// The sun and the ambient light, and the fog, for a point and a normal in world space. The ground colour's alpha is 1
// for ambient light that runs from the ground up to the sky. The fog's alpha is 0 without fog, and its range holds
// the start, the end, the density and the kind (0 linear, 1 exponential, 2 squared exponential).
uniform vec3 u_ambient, u_sunColor, u_sunDirection;
uniform vec4 u_ambientGround;
uniform vec4 u_fogColor;
uniform vec4 u_fogRange;
vec3 Ambient(vec3 normal) {
    return mix(u_ambient, mix(u_ambientGround.rgb, u_ambient, normal.y * 0.5 + 0.5), u_ambientGround.a);
}
vec3 Light(vec3 normal) { return Ambient(normal) + u_sunColor * max(dot(normal, -u_sunDirection), 0.0); }
float FogAt(vec3 position) {
    float distanceToEye = distance(position, u_cameraPosition);
    float kind = u_fogRange.w;
    if (kind < 0.5) return clamp((distanceToEye - u_fogRange.x) / max(u_fogRange.y - u_fogRange.x, 1e-4), 0.0, 1.0);
    float density = u_fogRange.z * distanceToEye;
    return 1.0 - exp(kind < 1.5 ? -density : -density * density);
}
)";

// The locations must match `VertexAttribute`. A mat4 takes four of them, so the pose fills 7 to 10
// and the next free one is 11.
constexpr const char* VertexHead = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec3 a_normal;
layout(location = 4) in vec2 a_secondUv;
layout(location = 5) in vec2 a_thirdUv;
layout(location = 6) in vec2 a_fourthUv;
// Per instance, or one value for a whole draw.
layout(location = 7) in mat4 a_localToWorld;
uniform vec4 u_tint, _MainTexTiling;
out vec2 v_uv, v_secondUv, v_thirdUv, v_fourthUv;
out vec3 v_position, v_normal;
out vec4 v_color;
)";

// `VertexMain` calls `Displace` for every shader, so one that leaves its corners in place needs
// this definition.
constexpr const char* NoDisplacement = "vec3 Displace(vec3 position) { return position; }";

// The cofactor matrix is the inverse transpose times the determinant, so normals stay
// perpendicular under uneven scale without an inverse: a scale of (2, 1, 1) gives the diagonal (1,
// 2, 2). The determinant's sign undoes the flip of a mirrored pose: with x scaled by -1, the
// normal (0, 1, 0) becomes (0, -1, 0) and is turned back. A vertex source that is built with
// `BRASK_SHADE_VERTEX` must define `ShadeVertex`.
constexpr const char* VertexMain = R"(
void main() {
    vec4 world = a_localToWorld * vec4(Displace(a_position), 1.0);
    mat3 m = mat3(a_localToWorld);
    mat3 cofactors = mat3(cross(m[1], m[2]), cross(m[2], m[0]), cross(m[0], m[1]));
    v_position = world.xyz;
    vec3 normal = cofactors * a_normal * sign(determinant(m));
    v_normal = normal;
    v_uv = a_uv * _MainTexTiling.xy + _MainTexTiling.zw;
    v_secondUv = a_secondUv;
    v_thirdUv = a_thirdUv;
    v_fourthUv = a_fourthUv;
    v_color = a_color * u_tint;
#ifdef BRASK_SHADE_VERTEX
    ShadeVertex(world.xyz, normal);
#endif
    gl_Position = u_worldToClip * world;
})";

// The position and the normal are in world space; the normal is not of unit length.
constexpr const char* FragmentHead = R"(
in vec2 v_uv, v_secondUv, v_thirdUv, v_fourthUv;
in vec3 v_position, v_normal;
in vec4 v_color;
uniform sampler2D _MainTex;
uniform vec4 _Color;
out vec4 o_color;

// The main texture at this pixel. A draw whose main texture is plain white reads none: a software device pays for a
// texture read at every pixel, and most of the base's surfaces are coloured by their materials alone.
vec4 MainTexel() {
#ifdef BRASK_WHITE_MAIN_TEXTURE
    return vec4(1.0);
#else
    return texture(_MainTex, v_uv);
#endif
}
vec4 BaseColor() { return MainTexel() * _Color * v_color; }
float FogAmount() { return FogAt(v_position); }
vec4 Fogged(vec4 color) { return vec4(mix(color.rgb, u_fogColor.rgb, FogAmount() * u_fogColor.a), color.a); }
/// The same for colours that are added onto what is behind: the fog takes them away.
vec4 FoggedAdditive(vec4 color) { return vec4(color.rgb * (1.0 - FogAmount() * u_fogColor.a), color.a); }
)";

// The fragment source has to define `vec4 Shade()`, which this calls.
constexpr const char* FragmentMain = "\nvoid main() { o_color = Shade(); }";
constexpr const char* Magenta = "vec4 Shade() { return vec4(1.0, 0.0, 1.0, 1.0); }";

void AttachStage(GLuint program, GLenum kind, const std::string& source, std::string& problems) {
    const GLuint stage = glCreateShader(kind);
    const char* text = source.c_str();
    glShaderSource(stage, 1, &text, nullptr);
    glCompileShader(stage);
    char log[2048] = "";
    glGetShaderInfoLog(stage, sizeof log, nullptr, log);
    // The log is added whether or not the stage compiled, so warnings land here too; a stage that
    // failed shows up as a failed link.
    problems += log;
    glAttachShader(program, stage);
    // This only marks the attached stage for deletion; it goes when the program does.
    glDeleteShader(stage);
}

GLuint Link(const std::string& macros, const std::string& vertex, const std::string& fragment, std::string& problems) {
    // GLSL wants the version line first, and the macros come before all other source so that every
    // `#ifdef` below sees them.
    const std::string head = "#version 300 es\n" + macros + CommonSource;
    return LinkStages(head + VertexHead + vertex + VertexMain, head + FragmentHead + fragment + FragmentMain, problems);
}

}  // namespace

GLuint LinkStages(const std::string& vertex, const std::string& fragment, std::string& problems) {
    const GLuint program = glCreateProgram();
    AttachStage(program, GL_VERTEX_SHADER, vertex, problems);
    AttachStage(program, GL_FRAGMENT_SHADER, fragment, problems);
    glLinkProgram(program);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked) return program;

    char log[2048] = "";
    glGetProgramInfoLog(program, sizeof log, nullptr, log);
    problems += log;
    glDeleteProgram(program);
    return 0;
}

GlProgram::GlProgram(const Shader& shader, const std::vector<String>& keywords, bool whiteMainTexture) {
    std::string macros, problems;
    for (const String& keyword : keywords) macros += fmt::format("#define {} 1\n", keyword);
    if (whiteMainTexture) macros += "#define BRASK_WHITE_MAIN_TEXTURE 1\n";
    const std::string vertex =
        shader.MovesCorners() ? shader.Vertex.Str() : fmt::format("{}\n{}", NoDisplacement, shader.Vertex.Str());
    m_handle = Link(macros, vertex, shader.Fragment.Str(), problems);
    if (!m_handle) {
        EngineLog::Error(fmt::format("The shader \"{}\" does not compile: {}", shader.Name(), problems));
        // Built without the keywords or the shader's own text, so neither can break the fallback.
        m_handle = Link("", NoDisplacement, Magenta, problems);
    }
    FindUniforms();
}

GlProgram::~GlProgram() {
    glDeleteProgram(m_handle);
}

void GlProgram::FindUniforms() {
    const auto at = [&](const char* name) { return glGetUniformLocation(m_handle, name); };
    // The order must follow the fields of `Locations`, since the values are assigned by position.
    m_builtins = {at("u_worldToClip"),   at("u_tint"),     at("u_cameraPosition"), at("u_time"),     at("u_ambient"),
                  at("u_ambientGround"), at("u_sunColor"), at("u_sunDirection"),   at("u_fogColor"), at("u_fogRange")};

    GLint count = 0;
    // Only active uniforms are counted: a property that the compiled code does not use gets no
    // entry and is not filled.
    glGetProgramiv(m_handle, GL_ACTIVE_UNIFORMS, &count);
    for (GLint index = 0; index < count; ++index) {
        char name[128] = "";
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(m_handle, index, sizeof name, nullptr, &size, &type, name);
        // The `u_` prefix is kept for built-ins: `_Color` becomes a property, while `u_tint` is
        // skipped. A material property named with that prefix would not be filled.
        if (!std::string_view(name).starts_with("u_")) m_properties.push_back({name, at(name), type});
    }
}

}  // namespace Brask::Engine
