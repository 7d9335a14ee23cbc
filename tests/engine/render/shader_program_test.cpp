/*
 * Compiles the built-in shader sources on a real GL context, first as desktop GLSL and then as
 * GLSL ES where the driver allows it. ShaderProgram reports failure by throwing from its
 * constructor, so building a temporary is the whole check.
 */
#include "engine/render/shader_program.hpp"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include "engine/render/shader_library.hpp"
#include "tests/engine/render/gl_test_context.hpp"

namespace engine {
namespace {

TEST(ShaderProgramTest, EveryBuiltInProgramCompilesInBothDialects) {
  REQUIRE_GL_CONTEXT();
  // Relies on the enumerators running from 0 without gaps, with Count last.
  for (int i = 0; i < static_cast<int>(BuiltinProgram::Count); ++i) {
    auto p = static_cast<BuiltinProgram>(i);
    EXPECT_NO_THROW(ShaderProgram("desktop", ShaderLibrary::VertexSource(p), ShaderLibrary::FragmentSource(p), false))
        << i;
  }
  // GLSL ES 300 needs the driver's ES 3 compatibility; without it this half cannot be checked here.
  if (!epoxy_has_gl_extension("GL_ARB_ES3_compatibility")) GTEST_SKIP() << "no GL_ARB_ES3_compatibility";
  for (int i = 0; i < static_cast<int>(BuiltinProgram::Count); ++i) {
    auto p = static_cast<BuiltinProgram>(i);
    // Caught by hand so that the failure carries the compiler's message beside the program's
    // index.
    try {
      ShaderProgram("es", ShaderLibrary::VertexSource(p), ShaderLibrary::FragmentSource(p), true);
    } catch (const std::exception& e) {
      ADD_FAILURE() << "program " << i << ": " << e.what();
    }
  }
}

TEST(ShaderProgramTest, CompileErrorsNameTheProgramAndStage) {
  REQUIRE_GL_CONTEXT();
  try {
    // The vertex stage is valid and the fragment stage uses an undeclared name, so the error must
    // blame the fragment stage.
    ShaderProgram("Broken", "void main() { gl_Position = vec4(0.0); }", "out vec4 o; void main() { o = nope; }", false);
    FAIL() << "expected a compile error";
  } catch (const std::runtime_error& e) {
    std::string what = e.what();
    EXPECT_NE(what.find("shader 'Broken' fragment stage (GLSL 330) does not compile"), std::string::npos) << what;
  }
}

}  // namespace
}  // namespace engine
