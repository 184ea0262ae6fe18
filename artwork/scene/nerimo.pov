// Nerimo picture set: a dog keeps watch by the valve column of an underwater chamber.
//
// Render with render.sh in this folder (960 x 720, antialiased); it also adds the frame.
// Units are metres. The chamber spans x -4.2..4.2, y 0..4.2 (floor to ceiling) and
// ends in the back wall at z = 4, where the porthole looks out into the sea.

#version 3.7;

global_settings {
    assumed_gamma 1.0
    max_trace_level 10
    ambient_light rgb <0.55, 0.85, 0.85>
}

// ---------------------------------------------------------------- camera ---

camera {
    perspective
    location <0.35, 1.5, -3.3>
    look_at  <0.35, 1.85, 4.0>
    right    x * 4/3
    angle    64
}

// ------------------------------------------------------------- materials ---

#declare WallPaint = texture {
    pigment {
        gradient y
        color_map {
            [0.00 rgb <0.055, 0.13, 0.12>]
            [0.27 rgb <0.055, 0.13, 0.12>]
            [0.27 rgb <0.03, 0.06, 0.055>]
            [0.29 rgb <0.03, 0.06, 0.055>]
            [0.29 rgb <0.10, 0.22, 0.21>]
            [1.00 rgb <0.13, 0.26, 0.25>]
        }
        scale 4.2
    }
    normal { bumps 0.08 scale 0.25 }
    finish { ambient 0.10 diffuse 0.75 specular 0.25 roughness 0.04 }
}

// thin dark seams between the hull plates, laid over the paint
#declare PlateSeams = texture {
    pigment {
        gradient x
        color_map {
            [0.000 rgbt <0.02, 0.04, 0.04, 0.0>]
            [0.012 rgbt <0.02, 0.04, 0.04, 0.0>]
            [0.012 rgbt <1, 1, 1, 1>]
            [1.000 rgbt <1, 1, 1, 1>]
        }
        scale 1.4
    }
    finish { ambient 0.1 diffuse 0.6 }
}

#declare Brass = texture {
    pigment { rgb <0.62, 0.30, 0.12> }
    normal { bumps 0.05 scale 0.05 }
    finish {
        ambient 0.14 diffuse 0.65 brilliance 3
        specular 0.8 roughness 0.015 metallic reflection 0.08
    }
}

#declare DarkIron = texture {
    pigment { rgb <0.05, 0.07, 0.07> }
    finish { ambient 0.12 diffuse 0.6 specular 0.5 roughness 0.02 metallic }
}

#declare PipeGreen = texture {
    pigment {
        bozo
        color_map {
            [0.0 rgb <0.10, 0.27, 0.20>]
            [0.7 rgb <0.12, 0.32, 0.24>]
            [1.0 rgb <0.22, 0.16, 0.07>]
        }
        scale <0.3, 0.8, 0.3>
    }
    finish { ambient 0.12 diffuse 0.7 specular 0.6 roughness 0.02 }
}

#declare ValveRed = texture {
    pigment { rgb <0.85, 0.025, 0.015> }
    finish { ambient 0.22 diffuse 0.8 specular 0.9 roughness 0.01 reflection 0.04 }
}

#declare DeckPlate = texture {
    pigment {
        checker rgb <0.075, 0.11, 0.10>, rgb <0.06, 0.09, 0.085>
        scale 1.0
    }
    normal { quilted 0.35 control0 0.1 control1 1 scale 0.12 }
    finish { ambient 0.10 diffuse 0.7 specular 0.35 roughness 0.03 reflection 0.05 }
}

// white coat with irregular dark spots
#declare DogCoat = texture {
    pigment {
        bozo
        turbulence 0.3
        color_map {
            [0.00 rgb <0.92, 0.92, 0.88>]
            [0.66 rgb <0.92, 0.92, 0.88>]
            [0.67 rgb <0.035, 0.03, 0.03>]
            [1.00 rgb <0.035, 0.03, 0.03>]
        }
        scale 0.045
    }
    finish { ambient 0.18 diffuse 0.8 specular 0.15 roughness 0.06 }
}

#declare DogDark = texture {
    pigment { rgb <0.04, 0.035, 0.035> }
    finish { ambient 0.15 diffuse 0.8 specular 0.3 roughness 0.03 }
}

#declare Shiny = texture {
    pigment { rgb 0.01 }
    finish { ambient 0.1 diffuse 0.3 specular 1.0 roughness 0.004 reflection 0.15 }
}

// ----------------------------------------------------------------- lights ---

// daylight from the surface, shining down through the porthole
light_source {
    <-2.4, 15.0, 16.0>
    color rgb <0.75, 1.15, 1.45> * 1.05
}

// caged lamp on the back wall above the dog
light_source {
    <2.9, 3.35, 3.55>
    color rgb <0.85, 1.0, 0.80> * 1.1
    fade_distance 2.2 fade_power 2
    area_light <0.3, 0, 0>, <0, 0.3, 0>, 3, 3
    adaptive 1
    looks_like {
        sphere { 0, 0.09 pigment { rgb <1, 1, 0.85> } finish { emission 1.4 diffuse 0 } }
    }
}

// weak fill from behind the camera so nothing is black
light_source {
    <-0.5, 3.2, -3.0>
    color rgb <0.12, 0.26, 0.26>
    shadowless
}

// small red warning lamp above the hatch on the right wall
light_source {
    <3.55, 2.45, 3.85>
    color rgb <0.9, 0.12, 0.05> * 0.6
    fade_distance 0.8 fade_power 2
    looks_like {
        sphere { 0, 0.07 pigment { rgb <1, 0.2, 0.1> } finish { emission 1.2 diffuse 0 } }
    }
}

// --------------------------------------------------------------- the room ---

#declare PortC = <-0.85, 2.05, 4.0>;   // porthole centre on the back wall
#declare PortR = 1.2;                 // radius of the opening

// back wall with the opening
difference {
    box { <-4.2, -0.1, 4.0>, <4.2, 4.3, 4.35> }
    cylinder { PortC - z, PortC + z, PortR }
    texture { WallPaint }
    texture { PlateSeams translate x * 0.3 }
}

// side walls
box {
    <-4.4, -0.1, -4.0>, <-4.2, 4.3, 4.35>
    texture { WallPaint }
    texture { PlateSeams rotate y * 90 }
}
box {
    <4.2, -0.1, -4.0>, <4.4, 4.3, 4.35>
    texture { WallPaint }
    texture { PlateSeams rotate y * 90 }
}

// floor and ceiling
box { <-4.4, -0.2, -4.0>, <4.4, 0, 4.35> texture { DeckPlate } }
box {
    <-4.4, 4.2, -4.0>, <4.4, 4.4, 4.35>
    pigment { rgb <0.05, 0.09, 0.09> }
    finish { ambient 0.12 diffuse 0.6 }
}
// ribs across the ceiling
#declare RZ = -3.0;
#while (RZ < 4.0)
    box { <-4.2, 3.98, RZ - 0.08>, <4.2, 4.2, RZ + 0.08> texture { DarkIron } }
    #declare RZ = RZ + 1.2;
#end

// rivets along the plate seams of the back wall
#declare Rivet = sphere { 0, 0.028 scale <1, 1, 0.55> texture { DarkIron } }
#declare SeamX = -4.2 + 0.3;
#while (SeamX < 4.2)
    #declare RY = 0.35;
    #while (RY < 4.15)
        #if (vlength(<SeamX, RY, 4> - PortC) > PortR + 0.45)
            object { Rivet translate <SeamX + 0.06, RY, 4.0> }
            object { Rivet translate <SeamX - 0.06, RY, 4.0> }
        #end
        #declare RY = RY + 0.28;
    #end
    #declare SeamX = SeamX + 1.4;
#end

// ------------------------------------------------------------ porthole ---

union {
    torus { PortR + 0.08, 0.16 rotate x * 90 }
    difference {
        cylinder { <0, 0, -0.06>, <0, 0, 0.02>, PortR + 0.42 }
        cylinder { <0, 0, -1>, <0, 0, 1>, PortR }
    }
    #declare BoltA = 0;
    #while (BoltA < 360)
        cylinder {
            <0, PortR + 0.34, -0.11>, <0, PortR + 0.34, 0>, 0.05
            rotate z * BoltA
        }
        sphere { <0, PortR + 0.34, -0.11>, 0.05 scale <1, 1, 0.6> rotate z * BoltA }
        #declare BoltA = BoltA + 22.5;
    #end
    texture { Brass }
    translate PortC
}

// the glass
cylinder {
    PortC + z * 0.08, PortC + z * 0.12, PortR + 0.02
    pigment { rgbf <0.92, 1.0, 1.0, 0.93> }
    finish { ambient 0 diffuse 0 specular 0.6 roughness 0.002 reflection 0.05 }
}

// --------------------------------------------------------- outside: sea ---

// far water, brighter towards the surface, with faint light shafts
plane {
    -z, -40
    texture {
        pigment {
            gradient y
            color_map {
                [0.00 rgb <0.004, 0.035, 0.12>]
                [0.45 rgb <0.01, 0.12, 0.32>]
                [0.80 rgb <0.06, 0.35, 0.62>]
                [1.00 rgb <0.25, 0.70, 0.90>]
            }
            scale 36
            translate y * -12
        }
        finish { emission 1 diffuse 0 ambient 0 }
    }
    texture {
        pigment {
            radial frequency 14
            turbulence 0.15
            color_map {
                [0.00 rgbt <0.5, 0.9, 1.0, 0.82>]
                [0.25 rgbt <0.5, 0.9, 1.0, 1.0>]
                [0.80 rgbt <0.5, 0.9, 1.0, 1.0>]
                [1.00 rgbt <0.5, 0.9, 1.0, 0.82>]
            }
            rotate x * 90
            translate <-6, 24, 0>
        }
        finish { emission 1 diffuse 0 ambient 0 }
    }
}

// sandy sea floor with a few rocks and weeds, fading into the blue
#declare Seabed = texture {
    pigment {
        gradient z
        color_map {
            [0.0 rgb <0.12, 0.20, 0.20>]
            [1.0 rgb <0.02, 0.10, 0.22>]
        }
        scale 30
        translate z * 5
    }
    normal { bumps 0.4 scale 0.6 }
    finish { ambient 0.25 diffuse 0.6 }
}
plane { y, -2.2 texture { Seabed } clipped_by { plane { -z, -4.5 } } }

#declare Rock = sphere {
    0, 1
    texture {
        pigment { granite color_map { [0 rgb <0.05, 0.13, 0.16>] [1 rgb <0.11, 0.22, 0.24>] } scale 0.7 }
        normal { granite 0.5 scale 0.5 }
        finish { ambient 0.3 diffuse 0.6 }
    }
}
object { Rock scale <2.2, 1.5, 1.6> translate <-4.8, -2.0, 11.0> }
object { Rock scale <1.2, 0.9, 1.0> translate <-2.2, -2.0, 9.5> }
object { Rock scale <3.0, 2.2, 2.0> translate <2.5, -1.8, 15.0> }

#declare Weed = sphere_sweep {
    cubic_spline 6,
    <0, -0.4, 0>, 0.07,
    <0, 0.0, 0>, 0.07,
    <0.25, 1.0, 0>, 0.06,
    <-0.2, 2.0, 0>, 0.05,
    <0.25, 3.0, 0>, 0.03,
    <0.1, 3.6, 0>, 0.02
    texture {
        pigment { rgb <0.10, 0.38, 0.18> }
        finish { ambient 0.35 diffuse 0.6 }
    }
}
object { Weed translate <-3.0, -2.2, 8.5> }
object { Weed rotate y * 40 scale 1.3 translate <-3.5, -2.2, 9.2> }
object { Weed rotate y * 110 scale 0.8 translate <-1.6, -2.2, 8.0> }
object { Weed rotate y * 200 scale 1.1 translate <0.5, -2.2, 9.8> }

// fish
#declare Fish = union {
    sphere { 0, 1 scale <0.5, 0.2, 0.08> }
    cone { <0.42, 0, 0>, 0.0, <0.78, 0, 0>, 0.2 scale <1, 1, 0.15> }
    sphere { <-0.33, 0.05, -0.07>, 0.03 pigment { rgb 0.02 } }
}
#declare FishTex = texture {
    pigment {
        gradient y
        color_map { [0 rgb <0.55, 0.65, 0.70>] [0.5 rgb <0.30, 0.45, 0.55>] [1 rgb <0.10, 0.20, 0.32>] }
        scale 0.4 translate y * -0.2
    }
    finish { ambient 0.35 diffuse 0.6 specular 0.7 roughness 0.01 }
}
object { Fish texture { FishTex } scale 0.9 rotate y * 10 translate <-1.9, 2.9, 8.0> }
object { Fish texture { FishTex } scale 0.7 rotate y * -5 translate <-0.9, 2.5, 9.0> }
object { Fish texture { FishTex } scale 0.6 rotate y * 15 translate <-2.6, 1.7, 10.0> }
object { Fish texture { FishTex } scale 1.2 rotate y * 170 translate <-5.0, 4.6, 16.0> }
object { Fish texture { FishTex } scale 1.0 rotate y * 175 translate <-3.9, 5.3, 17.5> }

// rising bubbles
#declare Bubble = sphere {
    0, 1
    pigment { rgbf <0.85, 1, 1, 0.7> }
    finish { ambient 0.2 diffuse 0.2 specular 1 roughness 0.003 reflection 0.2 }
}
#declare Bubbles = array[9] {
    <-0.35, 1.1, 6.0>, <-0.30, 1.45, 6.1>, <-0.42, 1.80, 6.0>, <-0.33, 2.20, 6.2>,
    <-0.45, 2.65, 6.1>, <-0.36, 3.05, 6.0>, <-0.50, 3.40, 6.3>, <-0.40, 3.80, 6.1>,
    <-0.55, 4.30, 6.4>
}
#declare BI = 0;
#while (BI < 9)
    object { Bubble scale 0.04 + 0.012 * mod(BI, 3) translate Bubbles[BI] }
    #declare BI = BI + 1;
#end

// ---------------------------------------------------- pipe column + valve ---

#declare ColX = 1.45;
#declare ColZ = 2.7;
#declare ColR = 0.27;

#macro Flange(FY)
    union {
        cylinder { <0, FY - 0.06, 0>, <0, FY + 0.06, 0>, ColR + 0.11 }
        #local FA = 0;
        #while (FA < 360)
            cylinder { <ColR + 0.07, FY + 0.06, 0>, <ColR + 0.07, FY + 0.10, 0>, 0.025 rotate y * FA }
            #local FA = FA + 45;
        #end
        texture { DarkIron }
    }
#end

union {
    cylinder { <0, 0, 0>, <0, 4.2, 0>, ColR texture { PipeGreen } }
    Flange(0.12)
    Flange(0.95)
    Flange(2.55)
    Flange(3.95)
    // valve body sticking out towards the room
    cylinder { <0, 1.75, 0>, <0, 1.75, -0.50>, 0.13 texture { PipeGreen } }
    cylinder { <0, 1.75, -0.46>, <0, 1.75, -0.52>, 0.19 texture { DarkIron } }
    box { <-0.15, 1.60, -0.70>, <0.15, 1.90, -0.52> texture { DarkIron } }
    cylinder { <0, 1.75, -0.70>, <0, 1.75, -0.86>, 0.035 texture { Brass } }
    // the wheel
    union {
        torus { 0.40, 0.05 rotate x * 90 }
        #declare SA = 0;
        #while (SA < 360)
            cylinder { <0, 0, 0>, <0, 0.40, 0>, 0.028 rotate z * (SA + 15) }
            #declare SA = SA + 60;
        #end
        cylinder { <0, 0, -0.04>, <0, 0, 0.05>, 0.075 }
        #declare KA = 0;
        #while (KA < 360)
            sphere { <0, 0.40, 0>, 0.058 rotate z * (KA + 45) }
            #declare KA = KA + 90;
        #end
        texture { ValveRed }
        translate <0, 1.75, -0.86>
    }
    // round pressure gauge on the column
    union {
        cylinder { <0, 0, 0>, <0, 0, -0.06>, 0.13 texture { Brass } }
        cylinder {
            <0, 0, -0.06>, <0, 0, -0.061>, 0.11
            pigment { rgb <0.85, 0.85, 0.78> } finish { ambient 0.35 diffuse 0.6 }
        }
        box { <-0.006, -0.01, -0.07>, <0.006, 0.09, -0.062> rotate z * -50 pigment { rgb <0.6, 0, 0> } }
        translate <0, 2.95, -ColR - 0.01>
        rotate y * -35
    }
    translate <ColX, 0, ColZ>
}

// pipes running along the back wall under the ceiling, joining the column
#declare PipeRun = union {
    cylinder { <-4.3, 0, 0>, <4.3, 0, 0>, 0.11 }
    #declare PX = -3.8;
    #while (PX < 4.2)
        union {
            cylinder { <PX - 0.04, 0, 0>, <PX + 0.04, 0, 0>, 0.16 }
            box { <PX - 0.03, -0.02, 0>, <PX + 0.03, 0.02, 0.3> }
            texture { DarkIron }
        }
        #declare PX = PX + 1.3;
    #end
    texture { PipeGreen }
}
object { PipeRun translate <0, 3.85, 3.72> }
// elbow from the upper run to the column
union {
    cylinder { <ColX, 3.85, 3.72>, <ColX, 3.85, ColZ>, 0.11 }
    sphere { <ColX, 3.85, ColZ>, 0.11 }
    texture { PipeGreen }
}
// low pipe along the floor on the left
union {
    cylinder { <-4.3, 0.25, 3.7>, <0.8, 0.25, 3.7>, 0.14 }
    cylinder { <0.8, 0.25, 3.7>, <0.8, 0.25, 2.9>, 0.14 }
    sphere { <0.8, 0.25, 3.7>, 0.14 }
    texture { PipeGreen }
}

// ------------------------------------------------- left: sonar console ---

union {
    // cabinet against the back wall
    box { <-4.2, 0, 3.25>, <-2.85, 0.95, 4.0> texture { DarkIron } }
    // front panel with a vent grille
    box {
        <-4.1, 0.15, 3.24>, <-2.95, 0.6, 3.25>
        pigment {
            gradient y
            color_map { [0 rgb <0.02, 0.03, 0.03>] [0.5 rgb <0.02, 0.03, 0.03>] [0.5 rgb <0.16, 0.2, 0.19>] [1 rgb <0.16, 0.2, 0.19>] }
            scale 0.05
        }
        finish { ambient 0.12 diffuse 0.6 }
    }
    // sloped desk top
    box {
        <0, 0, 0>, <1.35, 0.05, 0.75>
        rotate x * -20
        translate <-4.2, 0.95, 3.25>
        pigment { rgb <0.16, 0.19, 0.18> }
        finish { ambient 0.12 diffuse 0.6 specular 0.4 }
    }
    // rows of indicator lamps on the desk
    #declare LI = 0;
    #while (LI < 14)
        sphere {
            0, 0.035
            pigment {
                #switch (mod(LI, 4))
                    #case (0) rgb <1.0, 0.15, 0.05> #break
                    #case (1) rgb <0.2, 1.0, 0.3> #break
                    #case (2) rgb <1.0, 0.6, 0.05> #break
                    #else rgb <0.2, 0.6, 1.0>
                #end
            }
            finish { emission 1.1 diffuse 0 }
            translate <0.15 + mod(LI, 7) * 0.17, 0.06, 0.22 + 0.28 * floor(LI / 7)>
            rotate x * -20
            translate <-4.2, 0.95, 3.25>
        }
        #declare LI = LI + 1;
    #end
    // round sonar screen on the wall
    union {
        cylinder { <0, 0, 0>, <0, 0, -0.1>, 0.48 texture { DarkIron } }
        cylinder {
            <0, 0, -0.1>, <0, 0, -0.105>, 0.41
            pigment {
                onion
                color_map {
                    [0.00 rgb <0.05, 0.9, 0.3>]
                    [0.08 rgb <0.01, 0.22, 0.07>]
                    [0.92 rgb <0.01, 0.22, 0.07>]
                    [1.00 rgb <0.05, 0.9, 0.3>]
                }
                scale 0.137
            }
            finish { emission 0.9 diffuse 0.2 }
        }
        // sweep line and a blip
        box {
            <-0.007, 0, -0.112>, <0.007, 0.40, -0.106>
            rotate z * -35
            pigment { rgb <0.4, 1.0, 0.5> }
            finish { emission 1.3 diffuse 0 }
        }
        sphere {
            <-0.16, 0.2, -0.11>, 0.025
            pigment { rgb <0.7, 1.0, 0.6> }
            finish { emission 1.5 diffuse 0 }
        }
        translate <-3.55, 2.3, 4.0>
    }
}

// ------------------------------------------------- right: hatch in the wall ---

union {
    // frame
    difference {
        superellipsoid { <0.3, 0.3> scale <0.6, 1.05, 0.06> }
        superellipsoid { <0.3, 0.3> scale <0.46, 0.9, 0.2> }
        texture { DarkIron }
    }
    // door leaf
    superellipsoid {
        <0.3, 0.3> scale <0.45, 0.89, 0.04>
        pigment { rgb <0.28, 0.31, 0.28> }
        finish { ambient 0.12 diffuse 0.7 specular 0.4 roughness 0.03 }
        translate z * 0.03
    }
    // lever and hinges
    box { <-0.35, -0.04, -0.12>, <0.0, 0.04, -0.04> texture { Brass } }
    box { <0.40, 0.50, -0.09>, <0.52, 0.62, -0.02> texture { Brass } }
    box { <0.40, -0.62, -0.09>, <0.52, -0.50, -0.02> texture { Brass } }
    // white number plate
    box {
        <-0.25, 0.66, -0.07>, <0.25, 0.8, -0.04>
        pigment { rgb <0.8, 0.8, 0.75> } finish { ambient 0.25 diffuse 0.7 }
    }
    translate <3.55, 1.15, 4.0>
}

// caged lamp housing for the lamp above the dog
union {
    cylinder { <0, 0, 0.45>, <0, 0, 0.2>, 0.05 }
    torus { 0.12, 0.012 rotate x * 90 translate z * 0.2 }
    torus { 0.12, 0.012 rotate z * 90 }
    torus { 0.12, 0.012 }
    texture { DarkIron }
    translate <2.9, 3.35, 3.55>
}

// ----------------------------------------------------------------- dog ---

// built facing -z, seated, origin on the floor under the body
#declare Dog = union {
    union {
        // haunches
        sphere { 0, 1 scale <0.14, 0.19, 0.24> translate <-0.15, 0.20, 0.10> }
        sphere { 0, 1 scale <0.14, 0.19, 0.24> translate < 0.15, 0.20, 0.10> }
        // body, leaning back from chest to hips
        sphere { 0, 1 scale <0.20, 0.38, 0.21> rotate x * -25 translate <0, 0.48, 0.02> }
        // chest
        sphere { 0, 1 scale <0.17, 0.18, 0.16> translate <0, 0.68, -0.10> }
        // front legs and paws
        cylinder { <-0.09, 0.62, -0.13>, <-0.09, 0.05, -0.21>, 0.05 }
        cylinder { < 0.09, 0.62, -0.13>, < 0.09, 0.05, -0.21>, 0.05 }
        sphere { 0, 1 scale <0.06, 0.04, 0.085> translate <-0.09, 0.04, -0.25> }
        sphere { 0, 1 scale <0.06, 0.04, 0.085> translate < 0.09, 0.04, -0.25> }
        // hind feet beside the front legs
        sphere { 0, 1 scale <0.06, 0.045, 0.12> translate <-0.23, 0.045, -0.12> }
        sphere { 0, 1 scale <0.06, 0.045, 0.12> translate < 0.23, 0.045, -0.12> }
        // neck
        cylinder { <0, 0.70, -0.06>, <0, 0.95, -0.13>, 0.09 }
        // head and muzzle
        sphere { 0, 1 scale <0.125, 0.12, 0.14> translate <0, 1.01, -0.13> }
        sphere { 0, 1 scale <0.07, 0.065, 0.11> translate <0, 0.965, -0.25> }
        // tail curled round on the floor
        sphere_sweep {
            cubic_spline 6,
            <-0.05, 0.20, 0.30>, 0.035,
            < 0.00, 0.10, 0.32>, 0.035,
            < 0.18, 0.05, 0.28>, 0.032,
            < 0.33, 0.04, 0.12>, 0.028,
            < 0.36, 0.035, -0.06>, 0.022,
            < 0.34, 0.03, -0.20>, 0.018
        }
        texture { DogCoat }
    }
    // floppy ears
    sphere { 0, 1 scale <0.028, 0.10, 0.065> rotate z * 14 translate <-0.125, 0.97, -0.10> texture { DogDark } }
    sphere { 0, 1 scale <0.028, 0.10, 0.065> rotate z * -14 translate < 0.125, 0.97, -0.10> texture { DogDark } }
    // nose and eyes
    sphere { <0, 0.985, -0.355>, 0.03 scale <1.2, 1, 1> texture { Shiny } }
    sphere { <-0.052, 1.045, -0.245>, 0.022 texture { Shiny } }
    sphere { < 0.052, 1.045, -0.245>, 0.022 texture { Shiny } }
    // tongue
    sphere {
        0, 1 scale <0.03, 0.008, 0.035> rotate x * 25 translate <0, 0.91, -0.30>
        pigment { rgb <0.85, 0.25, 0.3> } finish { ambient 0.2 diffuse 0.7 specular 0.4 }
    }
    // collar with a tag
    torus {
        0.095, 0.02 rotate x * -16 translate <0, 0.86, -0.10>
        pigment { rgb <0.05, 0.35, 0.90> } finish { ambient 0.2 diffuse 0.7 specular 0.5 }
    }
    sphere { <0, 0.80, -0.205>, 0.025 scale <1, 1, 0.4> translate z * -0.12 texture { Brass } }
}

object { Dog scale 1.4 rotate y * 22 translate <2.3, 0, 1.85> }

// a food bowl next to the dog
difference {
    cone { <0, 0, 0>, 0.16, <0, 0.1, 0>, 0.2 }
    cone { <0, 0.03, 0>, 0.13, <0, 0.11, 0>, 0.17 }
    pigment { rgb <0.55, 0.58, 0.58> }
    finish { ambient 0.15 diffuse 0.5 specular 0.9 roughness 0.006 metallic reflection 0.25 }
    translate <2.75, 0, 0.95>
}

// ------------------------------------------------- ceiling and floor props ---

// glowing light panels between the ceiling ribs
#declare Panel = box {
    <-0.55, 4.12, -0.25>, <0.55, 4.2, 0.25>
    pigment { rgb <0.45, 0.75, 0.66> }
    finish { emission 0.8 diffuse 0 }
}
object { Panel translate <-1.9, 0, 2.4> }
object { Panel translate < 0.1, 0, 2.4> }
light_source {
    <-0.9, 3.95, 2.4>
    color rgb <0.25, 0.42, 0.38>
    fade_distance 2.5 fade_power 2
}

// copper pipe along the ceiling on the left
#declare Copper = texture {
    pigment { rgb <0.55, 0.20, 0.10> }
    finish { ambient 0.15 diffuse 0.6 brilliance 2 specular 0.8 roughness 0.01 metallic reflection 0.1 }
}
union {
    cylinder { <-2.75, 3.62, -4.0>, <-2.75, 3.62, 3.6>, 0.07 }
    sphere { <-2.75, 3.62, 3.6>, 0.07 }
    cylinder { <-2.75, 3.62, 3.6>, <-2.75, 4.2, 3.6>, 0.07 }
    #declare CZ = -2.4;
    #while (CZ < 3.6)
        box { <-2.78, 3.62, CZ - 0.025>, <-2.72, 4.0, CZ + 0.025> texture { DarkIron } }
        #declare CZ = CZ + 1.2;
    #end
    texture { Copper }
}

// wooden crate with a life ring on the floor, front left
#declare CrateWood = texture {
    pigment {
        wood turbulence 0.1
        color_map { [0 rgb <0.30, 0.18, 0.08>] [0.6 rgb <0.22, 0.12, 0.05>] [1 rgb <0.30, 0.18, 0.08>] }
        scale 0.08 rotate y * 90
    }
    finish { ambient 0.15 diffuse 0.75 specular 0.1 }
}
union {
    box { <0, 0, 0>, <0.8, 0.65, 0.7> texture { CrateWood } }
    // darker slats on the front and side
    box { <-0.01, 0.05, -0.01>, <0.81, 0.13, 0.71> texture { CrateWood } pigment { rgb <0.12, 0.07, 0.03> } }
    box { <-0.01, 0.52, -0.01>, <0.81, 0.60, 0.71> texture { CrateWood } pigment { rgb <0.12, 0.07, 0.03> } }
    rotate y * 18
    translate <-2.75, 0, 1.05>
}
torus {
    0.28, 0.085
    texture {
        pigment {
            radial frequency 4
            color_map { [0 rgb <0.95, 0.10, 0.05>] [0.5 rgb <0.95, 0.10, 0.05>] [0.5 rgb 0.92] [1 rgb 0.92] }
        }
        finish { ambient 0.2 diffuse 0.75 specular 0.3 }
    }
    rotate z * -70
    rotate y * 10
    translate <-1.8, 0.36, 1.2>
}
