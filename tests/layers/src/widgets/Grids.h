#pragma once
// Declared by history under PRIVATE, included by nothing: the check refuses the declaration.
