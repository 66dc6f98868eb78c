#pragma once

#include <GLES3/gl3.h>

#include <string>
#include <vector>

#include "engine/render/material.h"

namespace Brask::Engine {

/// Where the vertex shader finds each part of a vertex.
enum VertexAttribute : GLuint {
    PositionAttribute,
    UvAttribute,
    ColorAttribute,
    NormalAttribute,
    SecondUvAttribute,
    ThirdUvAttribute,
    FourthUvAttribute,
    /// The pose, a matrix that takes this and the next three locations, one column each: read per instance from a
    /// buffer when a mesh is drawn at many poses, else one value for the whole draw.
    LocalToWorldAttribute,
};

/// A program of the two stages' whole sources, or 0 with what went wrong added to `problems`.
GLuint LinkStages(const std::string& vertex, const std::string& fragment, std::string& problems);

/// A shader compiled for one set of keywords, and for a main texture that is plain white or any other. One that does
/// not compile is logged and draws in magenta.
class GlProgram {
public:
    /// A uniform that is filled from the property of its name.
    struct Property {
        String Name;
        GLint Location;
        GLenum Type;
    };

    /// Uniforms that the renderer fills; -1 where the program does not use one.
    struct Locations {
        GLint WorldToClip, Tint, CameraPosition, Time, Ambient, AmbientGround, SunColor, SunDirection, FogColor,
            FogRange;
    };

    GlProgram(const Shader& shader, const std::vector<String>& keywords, bool whiteMainTexture);
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    GLuint Handle() const { return m_handle; }
    const Locations& Builtins() const { return m_builtins; }
    const std::vector<Property>& Properties() const { return m_properties; }

private:
    void FindUniforms();

    GLuint m_handle = 0;
    Locations m_builtins{};
    std::vector<Property> m_properties;
};

}  // namespace Brask::Engine
