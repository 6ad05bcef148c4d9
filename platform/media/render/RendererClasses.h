// Registration of the classes this folder makes.
#pragma once

void RegisterRendererClasses();
